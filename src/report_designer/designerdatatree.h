#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

// The designer's data tree and the check of the expressions typed in its inspector: both know
// what a template can name while the designer is open.
namespace report {

class Report;

// The names a template may use: the fields of the bound data sources, the report variables, the
// system values and (for aggregates) the bands of the page.
struct DesignerNames
{
    QHash<QString, QStringList> fields; // data source -> field names, in table order
    QStringList variables;
    QStringList bands;

    static DesignerNames fromReport(const Report &report);
    static const QStringList &systemValues(); // Date, Time, Page#, TotalPages#, Line#

    bool hasField(const QString &source, const QString &name) const;
    bool hasVariable(const QString &name) const; // a report variable or a system value

    // A problem of one expression (parse error or unknown name), in Czech; empty when fine.
    QString checkExpression(const QString &expression) const;
    // The same for every [..] part of a text object's content.
    QString checkText(const QString &text) const;
};

// A known caption of a register column ("Nazev" -> "Název"), or the name itself.
QString fieldCaption(const QString &field);

// The data sources' fields, the variables and the system values, each draggable onto the canvas
// as its expression (ExpressionMimeType, e.g. [frxDBDataset1."Nazev"]) and its caption as text.
class DesignerDataTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit DesignerDataTree(QWidget *parent = nullptr);
    void setNames(const DesignerNames &names);

    static constexpr int ExpressionRole = Qt::UserRole + 1;

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;

private:
    QHash<QString, QStringList> m_fields;
    QStringList m_variables;
    bool m_filled = false;
};

} // namespace report
