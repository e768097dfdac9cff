#pragma once

#include "designerdatatree.h"
#include "designmodel.h"
#include "objectproperties.h"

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
        const PropertyRow *row = nullptr;
        std::function<void(const QString &)> show;
        QString attribute() const { return row->attribute; }
        bool band() const { return row->isBand(); }
    };

    QGroupBox *section(const QString &title);
    Editor &add(QGroupBox *box, const PropertyRow &row, QWidget *widget);
    void addEditor(QGroupBox *box, const PropertyRow &row);
    void addCheck(QGroupBox *box, const PropertyRow &row);
    void addChoice(QGroupBox *box, const PropertyRow &row);
    void addNumber(QGroupBox *box, const PropertyRow &row);
    void addLine(QGroupBox *box, const PropertyRow &row);
    void addColor(QGroupBox *box, const PropertyRow &row);
    void addFontFamily(QGroupBox *box, const PropertyRow &row);
    void addText(QGroupBox *box, const PropertyRow &row);
    void addPictureFile(QGroupBox *box, const PropertyRow &row);
    void addFrameSides(QGroupBox *box, const PropertyRow &row);
    void addGeometry(QGroupBox *box);
    void editTextInDialog();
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
