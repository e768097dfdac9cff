#pragma once

#include "designerdatatree.h"
#include "designmodel.h"

#include <QList>
#include <QScrollArea>
#include <QSet>
#include <functional>

class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The designer's property inspector: the properties of the selected objects, or of the current
// band when nothing is selected. A change applies to every selected object that has the
// property, as one undo step; expressions that do not parse or name something unknown are marked
// red as they are typed.
namespace report {

class DesignerCanvas;

class DesignerInspector : public QScrollArea
{
    Q_OBJECT
public:
    DesignerInspector(DesignModel *model, DesignerCanvas *canvas, QWidget *parent = nullptr);
    ~DesignerInspector() override;

    void setNames(const DesignerNames &names);
    // Shows the selection (or the current band) as the model has it now.
    void refresh();
    // Puts `expression` into the text being edited at its cursor (a double click in the data
    // tree), or appends it to the selected text object.
    void insertExpression(const QString &expression);
    // Puts the focus into the selected object's text or value, ready for typing; for pictures
    // asks for the file.
    void editText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Editor
    {
        QWidget *widget = nullptr;
        QFormLayout *form = nullptr;
        QString attribute;
        QString fallback; // what the engine takes when the attribute is missing
        QStringList kinds; // object kinds having it; for a band editor, the band type names
        bool band = false;
        std::function<void(const QString &)> show;
    };

    QGroupBox *section(const QString &title);
    Editor &add(QGroupBox *box, const char *name, const char *label, QWidget *widget,
                const QString &attribute, const QString &fallback, const QStringList &kinds,
                bool band = false);
    void addCheck(QGroupBox *box, const char *name, const char *label, const QString &attribute,
                  const QString &fallback, const QStringList &kinds, bool band = false);
    void addChoice(QGroupBox *box, const char *name, const char *label, const QString &attribute,
                   const QString &fallback, const QList<std::pair<QString, QString>> &choices,
                   const QStringList &kinds, bool band = false, bool editable = false);
    void addNumber(QGroupBox *box, const char *name, const char *label, const QString &attribute,
                   const QString &fallback, double most, const QStringList &kinds,
                   bool band = false);
    void addLine(QGroupBox *box, const char *name, const char *label, const QString &attribute,
                 const QString &fallback, const QStringList &kinds, bool band = false,
                 bool expression = false);
    void addColor(QGroupBox *box, const char *name, const char *label, const QString &attribute,
                  const QString &fallback, const QStringList &kinds);
    void buildUi();

    QList<ObjectRef> objects() const; // the selection, without what no longer exists
    QList<ObjectRef> objectsWith(const QStringList &kinds) const;
    QString current(const Editor &editor) const;
    void apply(const Editor &editor, const QString &value);
    void applyGeometry(int coordinate, double value);
    void applyFrameSides();
    void commitText();
    void choosePicture();
    void markExpression(QWidget *editor, const QString &problem);
    void checkText();

    DesignModel *m_model;
    DesignerCanvas *m_canvas;
    DesignerNames m_names;
    QList<Editor> m_editors;
    QList<QGroupBox *> m_sections;
    QGroupBox *m_position = nullptr;
    QGroupBox *m_content = nullptr;
    QGroupBox *m_frame = nullptr;
    QGroupBox *m_bandSection = nullptr;
    QWidget *m_geometry[4] = {};
    QWidget *m_frameSides[4] = {};
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_textProblem = nullptr;
    QLabel *m_empty = nullptr;
    bool m_refreshing = false;
    bool m_textContinues = false; // the next text change merges into the last step
    bool m_committingText = false;
};

} // namespace report
