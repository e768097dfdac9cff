#pragma once

#include "designernames.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

// The designer's data tree: the names a template can use while the designer is open, ready to be
// dragged onto the canvas.
namespace report {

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
