/*
 * Builds the property inspector: one form row per entry of propertyRows(), grouped into sections,
 * plus geometry boxes, a text field and a picture loader. Each row becomes an Editor whose show
 * function loads a value and whose signal handler passes the edited value to apply. Handlers
 * capture the editor's index in m_editors, because later appends may move the elements. refresh
 * decides which rows and sections are visible from the selection's kinds or the current band. It
 * loads their values with signals blocked and m_refreshing set, so nothing is written back. Every
 * write goes through the model.
 */
#include "designerproperties.h"

#include "designercanvas.h"
#include "report_engine/expression.h"
#include "report_engine/picture.h"
#include "report_engine/translations.h"
#include "utilities/dialogrun.h"
#include "utilities/filedialogs.h"
#include "utilities/messages.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace report {

namespace {

// These are the element names of three object kinds, compared against objectKind() to pick the
// objects a write applies to.
const QString Text = QLatin1String(objectKindInfo(CompiledObject::Kind::Text).element);
const QString Rect = QLatin1String(objectKindInfo(CompiledObject::Kind::Rect).element);
const QString Picture = QLatin1String(objectKindInfo(CompiledObject::Kind::Picture).element);

// Numbers are written as formatNumber text, and apply compares strings. A value counts as
// unchanged only when it is formatted the same way as the stored one.
QString number(double value)
{
    return formatNumber(value);
}

// The sides follow one order throughout: left, top, right, bottom. Their letters make up the frame
// attribute, so "lt" means left and top.
const char *const SideNames[4] = {"FrameLeft", "FrameTop", "FrameRight", "FrameBottom"};
const char *const SideLabels[4]
    = {QT_TR_NOOP("Left"), QT_TR_NOOP("Top"), QT_TR_NOOP("Right"), QT_TR_NOOP("Bottom")};
const QChar SideLetters[4]
    = {QLatin1Char('l'), QLatin1Char('t'), QLatin1Char('r'), QLatin1Char('b')};

} // namespace

DesignerInspector::DesignerInspector(DesignModel *model, DesignerCanvas *canvas, QWidget *parent)
    : QScrollArea(parent), m_model(model), m_canvas(canvas)
{
    setObjectName(QStringLiteral("Inspector"));
    setWidgetResizable(true);
    setMinimumWidth(280);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    buildUi();
    refresh();
}

DesignerInspector::~DesignerInspector() = default;

// Each section gets a QFormLayout, which add() later casts back to. m_sections lists the boxes for
// the visibility pass in refresh.
QGroupBox *DesignerInspector::section(const QString &title)
{
    auto *box = new QGroupBox(title, widget());
    new QFormLayout(box);
    widget()->layout()->addWidget(box);
    m_sections << box;
    return box;
}

// The returned reference points into m_editors and holds only until the next append. Callers fill
// show at once and then capture size()-1 as the editor's index.
DesignerInspector::Editor &DesignerInspector::add(QGroupBox *box, const PropertyRow &row,
                                                  QWidget *widget)
{
    widget->setObjectName(QLatin1String(row.name));
    auto *form = static_cast<QFormLayout *>(box->layout());
    form->addRow(report::tr(QLatin1String(row.label)), widget);
    Editor editor;
    editor.widget = widget;
    editor.form = form;
    editor.row = &row;
    m_editors << editor;
    return m_editors.last();
}

void DesignerInspector::addEditor(QGroupBox *box, const PropertyRow &row)
{
    using E = PropertyRow::Editor;
    // E::None adds no widget and no editor, so such a row never appears.
    switch (row.editor) {
    case E::None:
        break;
    case E::Line:
    case E::Expression:
        addLine(box, row);
        break;
    case E::Number:
        addNumber(box, row);
        break;
    case E::Check:
        addCheck(box, row);
        break;
    case E::Choice:
    case E::EditableChoice:
        addChoice(box, row);
        break;
    case E::Colour:
        addColor(box, row);
        break;
    case E::FontFamily:
        addFontFamily(box, row);
        break;
    case E::FrameSides:
        addFrameSides(box, row);
        break;
    case E::Text:
        addText(box, row);
        break;
    case E::PictureFile:
        addPictureFile(box, row);
        break;
    }
}

void DesignerInspector::addCheck(QGroupBox *box, const PropertyRow &row)
{
    auto *check = new QCheckBox(box);
    Editor &editor = add(box, row, check);
    // Check values are written as "1" or "0"; flagValue reads whatever form the attribute holds.
    editor.show = [check](const QString &value) { check->setChecked(flagValue(value)); };
    const int index = int(m_editors.size()) - 1;
    connect(check, &QCheckBox::toggled, this, [this, index](bool on) {
        apply(m_editors[index], on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void DesignerInspector::addChoice(QGroupBox *box, const PropertyRow &row)
{
    const bool editable = row.editor == PropertyRow::Editor::EditableChoice;
    auto *combo = new QComboBox(box);
    combo->setEditable(editable);
    for (const auto &[value, text] : row.choices)
        combo->addItem(report::tr(text), value);
    Editor &editor = add(box, row, combo);
    // A value with no matching item becomes the edit text when the combo is editable; otherwise
    // the combo is left blank.
    editor.show = [combo](const QString &value) {
        const int index = combo->findData(value);
        if (index >= 0)
            combo->setCurrentIndex(index);
        else if (combo->isEditable())
            combo->setEditText(value);
        else
            combo->setCurrentIndex(-1);
    };
    const int index = int(m_editors.size()) - 1;
    const auto commit = [this, index, combo] {
        // Text equal to an item's caption stores that item's data, so picking or typing a
        // translated caption stores its value. Any other typed text is stored trimmed, as written.
        const int at = combo->findText(combo->currentText());
        const QString value = at >= 0 && combo->itemData(at).isValid()
            ? combo->itemData(at).toString()
            : combo->currentText().trimmed();
        apply(m_editors[index], value);
    };
    // Picks from the list come through activated and typed text through editingFinished. apply
    // ignores an unchanged value, so a second call for the same edit writes nothing.
    connect(combo, &QComboBox::activated, this, commit);
    if (editable)
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, commit);
}

void DesignerInspector::addNumber(QGroupBox *box, const PropertyRow &row)
{
    auto *spin = new QDoubleSpinBox(box);
    spin->setDecimals(2);
    // The range starts at 0, so this editor cannot hold a negative number; row.most is the
    // ceiling.
    spin->setRange(0, row.most);
    // With keyboard tracking off, valueChanged fires on Enter or focus loss, not per keystroke, so
    // typing 12 is one write rather than two.
    spin->setKeyboardTracking(false);
    Editor &editor = add(box, row, spin);
    editor.show = [spin](const QString &value) { spin->setValue(value.toDouble()); };
    const int index = int(m_editors.size()) - 1;
    connect(spin, &QDoubleSpinBox::valueChanged, this,
            [this, index](double value) { apply(m_editors[index], number(value)); });
}

void DesignerInspector::addLine(QGroupBox *box, const PropertyRow &row)
{
    const bool expression = row.editor == PropertyRow::Editor::Expression;
    auto *edit = new QLineEdit(box);
    Editor &editor = add(box, row, edit);
    // Expression rows are re-checked against m_names each time they are shown. An empty value is
    // never marked.
    editor.show = [this, edit, expression](const QString &value) {
        edit->setText(value);
        if (expression)
            markExpression(edit, value.isEmpty() ? QString() : m_names.checkExpression(value));
    };
    const int index = int(m_editors.size()) - 1;
    // The value is written trimmed on editingFinished. textEdited below only re-marks the field
    // and writes nothing.
    connect(edit, &QLineEdit::editingFinished, this,
            [this, index, edit] { apply(m_editors[index], edit->text().trimmed()); });
    if (expression) {
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString &value) {
            markExpression(edit,
                           value.trimmed().isEmpty() ? QString()
                                                     : m_names.checkExpression(value.trimmed()));
        });
    }
}

void DesignerInspector::addColor(QGroupBox *box, const PropertyRow &row)
{
    const QString name = QLatin1String(row.name);
    auto *line = new QWidget(box);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(line);
    edit->setPlaceholderText(QStringLiteral("#rrggbb"));
    auto *pick = new QToolButton(line);
    pick->setObjectName(name + QStringLiteral("Button"));
    pick->setText(QStringLiteral("…"));
    pick->setToolTip(report::tr("Choose a colour"));
    layout->addWidget(edit, 1);
    layout->addWidget(pick);
    Editor &editor = add(box, row, line);
    line->setObjectName(name + QStringLiteral("Row"));
    edit->setObjectName(name);
    editor.show = [edit](const QString &value) { edit->setText(value); };
    const int index = int(m_editors.size()) - 1;
    const auto commit = [this, index, edit] {
        const QString value = edit->text().trimmed();
        // An empty value, "none" or any name QColor accepts is written. Anything else makes the
        // field show the current stored value again.
        if (value.isEmpty() || value == QLatin1String("none") || QColor(value).isValid())
            apply(m_editors[index], value);
        else
            m_editors[index].show(current(m_editors[index]));
    };
    connect(edit, &QLineEdit::editingFinished, this, commit);
    connect(pick, &QToolButton::clicked, this, [edit, commit] {
        auto dialog = std::make_unique<QColorDialog>(QColor(edit->text()));
        dialog->setObjectName(QStringLiteral("ColorDialog"));
        dialog->setWindowTitle(report::tr("Choose a colour"));
        runForm(std::move(dialog), [edit, commit](QDialog &form, int result) {
            if (result != ModalResult::Ok)
                return;
            // name() gives #rrggbb, which then goes through the same commit as typed text.
            edit->setText(static_cast<QColorDialog &>(form).currentColor().name());
            commit();
        });
    });
}

void DesignerInspector::addFontFamily(QGroupBox *box, const PropertyRow &row)
{
    auto *family = new QFontComboBox(box);
    // Long family names must not widen the whole inspector.
    family->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    family->setMinimumContentsLength(12);
    Editor &editor = add(box, row, family);
    editor.show = [family](const QString &value) { family->setCurrentFont(QFont(value)); };
    const int index = int(m_editors.size()) - 1;
    // Every change of the current font writes its family; refresh blocks this signal while it
    // shows a value.
    connect(family, &QFontComboBox::currentFontChanged, this,
            [this, index](const QFont &f) { apply(m_editors[index], f.family()); });
}

void DesignerInspector::addText(QGroupBox *box, const PropertyRow &row)
{
    auto *line = new QWidget(box);
    auto *rowLayout = new QVBoxLayout(line);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    m_text = new QPlainTextEdit(line);
    m_text->setObjectName(QStringLiteral("Text"));
    m_text->setTabChangesFocus(true);
    // The field is four lines high plus 10 pixels.
    m_text->setFixedHeight(m_text->fontMetrics().lineSpacing() * 4 + 10);
    // The filter watches focus changes, so eventFilter can end the running undo step.
    m_text->installEventFilter(this);
    m_textProblem = new QLabel(line);
    m_textProblem->setObjectName(QStringLiteral("TextProblem"));
    m_textProblem->setWordWrap(true);
    m_textProblem->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_textProblem->hide();
    auto *edit = new QPushButton(report::tr("Edit text…"), line);
    edit->setObjectName(QStringLiteral("EditText"));
    rowLayout->addWidget(m_text);
    rowLayout->addWidget(m_textProblem);
    rowLayout->addWidget(edit, 0, Qt::AlignLeft);
    Editor &editor = add(box, row, line);
    // show does nothing here: refresh fills the field itself from the first text object, and only
    // when the field has no focus.
    editor.show = [](const QString &) {};
    // Each keystroke both re-checks and commits. commitText joins the writes into one step while
    // m_textContinues stays true.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        checkText();
        commitText(); // the canvas shows the text as it is typed
    });
    // Typing is one step until the field is left or anything else changes the history.
    connect(m_model->undoStack(), &QUndoStack::indexChanged, this, [this] {
        // History changes caused by commitText itself are ignored. Any other change, such as an
        // undo or another edit, makes the next keystroke start a new step.
        if (!m_committingText)
            m_textContinues = false;
    });
    connect(edit, &QPushButton::clicked, this, &DesignerInspector::editTextInDialog);
}

void DesignerInspector::editTextInDialog()
{
    auto dialog = std::make_unique<QDialog>();
    dialog->setObjectName(QStringLiteral("TextEditor"));
    dialog->setWindowTitle(report::tr("Text"));
    // The dialog edits a copy of the field's text; the field changes only on OK.
    auto *text = new QPlainTextEdit(m_text->toPlainText(), dialog.get());
    text->setObjectName(QStringLiteral("TextEditorText"));
    auto *ok = new QPushButton(report::tr("OK"), dialog.get());
    auto *cancel = new QPushButton(report::tr("Cancel"), dialog.get());
    connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);
    connect(cancel, &QPushButton::clicked, dialog.get(), &QDialog::reject);
    auto *dialogLayout = new QVBoxLayout(dialog.get());
    dialogLayout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    dialogLayout->addLayout(buttons);
    dialog->resize(520, 300);
    runForm(std::move(dialog), [this](QDialog &form, int result) {
        if (result != ModalResult::Ok)
            return;
        // setPlainText emits textChanged, which already commits. The following commitText finds
        // the text unchanged and returns.
        m_text->setPlainText(
            form.findChild<QPlainTextEdit *>(QStringLiteral("TextEditorText"))->toPlainText());
        commitText();
    });
}

void DesignerInspector::addPictureFile(QGroupBox *box, const PropertyRow &row)
{
    auto *load = new QPushButton(report::tr("Load from file…"), box);
    Editor &editor = add(box, row, load);
    // There is no value to show; the button only starts choosePicture.
    editor.show = [](const QString &) {};
    connect(load, &QPushButton::clicked, this, &DesignerInspector::choosePicture);
}

void DesignerInspector::addFrameSides(QGroupBox *box, const PropertyRow &row)
{
    auto *line = new QWidget(box);
    auto *rowLayout = new QGridLayout(line);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        auto *side = new QCheckBox(report::tr(SideLabels[i]), line);
        side->setObjectName(QLatin1String(SideNames[i]));
        // The boxes sit in two columns: left and top in the first row, right and bottom in the
        // second.
        rowLayout->addWidget(side, i / 2, i % 2);
        // Each toggle rebuilds the whole frame attribute from all four boxes.
        connect(side, &QCheckBox::toggled, this, &DesignerInspector::applyFrameSides);
        m_frameSides[i] = side;
    }
    Editor &editor = add(box, row, line);
    editor.show = [this](const QString &value) {
        // Matching ignores case. "all" ticks every side; otherwise each side whose letter appears
        // is ticked, so "LB" ticks left and bottom, and "none" or an empty value ticks none.
        const QString frame = value.toLower();
        for (int i = 0; i < 4; ++i)
            static_cast<QCheckBox *>(m_frameSides[i])
                ->setChecked(frame == QLatin1String("all") || frame.contains(SideLetters[i]));
    };
}

void DesignerInspector::addGeometry(QGroupBox *box)
{
    const char *geometryNames[4] = {"Left", "Top", "Width", "Height"};
    const char *geometryLabels[4] = {QT_TR_NOOP("From left"), QT_TR_NOOP("From top"),
                                     QT_TR_NOOP("Width"), QT_TR_NOOP("Height")};
    for (int i = 0; i < 4; ++i) {
        auto *spin = new QDoubleSpinBox(box);
        spin->setDecimals(2);
        // Left and top can go down to -1000 mm, width and height only to 0; all four stop at 2000.
        spin->setRange(i < 2 ? -1000 : 0, 2000);
        spin->setSuffix(QStringLiteral(" mm"));
        spin->setKeyboardTracking(false);
        spin->setObjectName(QLatin1String(geometryNames[i]));
        static_cast<QFormLayout *>(box->layout())->addRow(report::tr(geometryLabels[i]), spin);
        // The captured i tells applyGeometry which coordinate this box edits.
        connect(spin, &QDoubleSpinBox::valueChanged, this,
                [this, i](double value) { applyGeometry(i, value); });
        m_geometry[i] = spin;
    }
}

void DesignerInspector::buildUi()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    setWidget(page);
    m_empty = new QLabel(report::tr("Nothing is selected."), page);
    m_empty->setObjectName(QStringLiteral("NothingSelected"));
    layout->addWidget(m_empty);

    using S = PropertyRow::Section;
    // Sections appear on screen in this order. Geometry is added before the property rows, so it
    // comes first in its section.
    m_position = section(report::tr("Position and size"));
    addGeometry(m_position);
    m_content = section(report::tr("Content"));
    QGroupBox *font = section(report::tr("Font"));
    QGroupBox *arrange = section(report::tr("Layout"));
    m_frame = section(report::tr("Frame and fill"));
    m_bandSection = section(report::tr("Band"));
    // Maps a row's section to its box. S::Band, and any value outside the enum, falls to the band
    // section.
    const auto box = [&](S s) {
        switch (s) {
        case S::Position:
            return m_position;
        case S::Content:
            return m_content;
        case S::Font:
            return font;
        case S::Layout:
            return arrange;
        case S::Frame:
            return m_frame;
        case S::Band:
            break;
        }
        return m_bandSection;
    };
    for (const PropertyRow &row : propertyRows())
        addEditor(box(row.section), row);
    // The stretch keeps the sections at the top when they are shorter than the scroll area.
    layout->addStretch(1);
}

void DesignerInspector::setNames(const DesignerNames &names)
{
    m_names = names;
    for (const Editor &editor : std::as_const(m_editors)) {
        // Only the two relation rows are refilled: masterField lists the fields of frxDBDataset1
        // and detailField those of frxDBDataset2. Signals are blocked so that clearing writes
        // nothing, and refresh then shows the stored value.
        const bool masterField = editor.attribute() == QLatin1String("masterField");
        if (!masterField && editor.attribute() != QLatin1String("detailField"))
            continue;
        auto *combo = static_cast<QComboBox *>(editor.widget);
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(names.fields.value(masterField ? QStringLiteral("frxDBDataset1")
                                                       : QStringLiteral("frxDBDataset2")));
    }
    refresh();
}

QList<ObjectRef> DesignerInspector::objects() const
{
    // Refs the model no longer has, such as a deleted band or object, are dropped, so later calls
    // work only on valid indices.
    QList<ObjectRef> valid;
    for (const ObjectRef &object : m_canvas->selection()) {
        if (object.band >= 0 && object.band < m_model->bandCount() && object.index >= 0
            && object.index < m_model->objectCount(object.band))
            valid << object;
    }
    return valid;
}

QList<ObjectRef> DesignerInspector::objectsWith(const QStringList &kinds) const
{
    QList<ObjectRef> out;
    for (const ObjectRef &object : objects()) {
        // A row's kinds list decides which selected objects it reads and writes.
        if (kinds.contains(m_model->objectKind(object)))
            out << object;
    }
    return out;
}

QString DesignerInspector::current(const Editor &editor) const
{
    const QString &attribute = editor.row->attribute;
    QString value;
    QString fallback = editor.row->fallback;
    if (editor.band()) {
        const int band = m_canvas->currentBand();
        if (band < 0 || band >= m_model->bandCount())
            return fallback;
        // Band height is not a plain attribute: it comes from bandHeight, formatted the same way
        // the number editors write it.
        value = attribute == QLatin1String("height") ? number(m_model->bandHeight(band))
                                                     : m_model->bandAttribute(band, attribute);
    } else {
        const QList<ObjectRef> having = objectsWith(editor.row->kinds);
        if (having.isEmpty() || attribute.isEmpty())
            return fallback;
        // The value and its kind's fallback come from the first matching object. In a mixed
        // selection the others' values are not shown.
        fallback = editor.row->fallbackFor(m_model->objectKind(having.first()));
        value = m_model->objectAttribute(having.first(), attribute);
    }
    // An absent or empty attribute is shown as the fallback.
    return value.isEmpty() ? fallback : value;
}

void DesignerInspector::apply(const Editor &editor, const QString &value)
{
    const QString &attribute = editor.row->attribute;
    // m_refreshing stops show() from writing back, and rows without an attribute never write.
    if (m_refreshing || attribute.isEmpty())
        return;
    if (editor.band()) {
        const int band = m_canvas->currentBand();
        if (band < 0 || band >= m_model->bandCount())
            return;
        const QString old = attribute == QLatin1String("height")
            ? number(m_model->bandHeight(band))
            : m_model->bandAttribute(band, attribute);
        // Writing the fallback over an empty attribute counts as no change, so viewing a default
        // does not add it to the template. For example, with an empty old value and a fallback of
        // "0", writing "0" does nothing.
        if (old != value && !(old.isEmpty() && value == editor.row->fallback))
            m_model->setBandAttribute(band, attribute, value);
        return;
    }
    const QList<ObjectRef> having = objectsWith(editor.row->kinds);
    bool differs = false;
    for (const ObjectRef &object : having) {
        const QString old = m_model->objectAttribute(object, attribute);
        // One differing object is enough. setObjectsAttribute then sets the value on every
        // matching object in a single call.
        differs |= old != value
            && !(old.isEmpty() && value == editor.row->fallbackFor(m_model->objectKind(object)));
    }
    if (differs)
        m_model->setObjectsAttribute(having, attribute, value);
}

void DesignerInspector::applyGeometry(int coordinate, double value)
{
    if (m_refreshing)
        return;
    // Every selected object gets the same coordinate: moving keeps the size, and resizing keeps
    // the top-left corner. Setting From left to 10 puts every selected object at x = 10 mm.
    QList<std::pair<ObjectRef, QRectF>> rects;
    for (const ObjectRef &object : objects()) {
        QRectF rect = m_model->objectRect(object);
        const QRectF before = rect;
        switch (coordinate) {
        case 0:
            rect.moveLeft(value);
            break;
        case 1:
            rect.moveTop(value);
            break;
        case 2:
            rect.setWidth(value);
            break;
        default:
            rect.setHeight(value);
            break;
        }
        // Only changed rects are sent; when none change, the model is not called at all.
        if (rect != before)
            rects.append({object, rect});
    }
    if (!rects.isEmpty())
        m_model->setObjectRects(rects);
}

void DesignerInspector::applyFrameSides()
{
    if (m_refreshing)
        return;
    QString frame;
    // Letters are collected in the order left, top, right, bottom, so all four give exactly
    // "ltrb".
    for (int i = 0; i < 4; ++i) {
        if (static_cast<QCheckBox *>(m_frameSides[i])->isChecked())
            frame += SideLetters[i];
    }
    // Text and rectangle objects share the frame attribute; other kinds in the selection are left
    // alone.
    const QList<ObjectRef> having = objectsWith({Text, Rect});
    // All four sides become "all". No sides become "none" when a rectangle is selected, and the
    // empty string otherwise.
    if (frame == QLatin1String("ltrb"))
        frame = QStringLiteral("all");
    else if (frame.isEmpty() && !objectsWith({Rect}).isEmpty())
        frame = QStringLiteral("none"); // a rectangle without the attribute has all four
    bool differs = false;
    for (const ObjectRef &object : having)
        differs |= m_model->objectAttribute(object, QStringLiteral("frame")) != frame;
    if (differs)
        m_model->setObjectsAttribute(having, QStringLiteral("frame"), frame);
}

void DesignerInspector::commitText()
{
    if (m_refreshing)
        return;
    const QString text = m_text->toPlainText();
    const QList<ObjectRef> texts = objectsWith({Text});
    // An unchanged text writes nothing. With no text objects selected, all_of is true, so nothing
    // is written then either.
    if (std::all_of(texts.cbegin(), texts.cend(),
                    [&](const ObjectRef &object) { return m_model->objectText(object) == text; }))
        return;
    // m_committingText hides this write's own indexChanged from the handler set up in addText, so
    // the running step is not ended by it.
    m_committingText = true;
    // m_textContinues is passed as it stands: false for the first write after a focus change or
    // another history change, and true for each later write.
    m_model->setObjectsText(texts, text, m_textContinues);
    m_committingText = false;
    m_textContinues = true;
}

void DesignerInspector::choosePicture()
{
    const QString path = ChooseOpenFile(this, report::tr("Picture"), {},
                                        report::tr("Pictures")
                                            + QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    QString error;
    std::optional<QImage> image;
    // The size is read from the file's metadata, so a file over MaxPictureBytes is rejected before
    // it is opened.
    if (QFileInfo(path).size() > MaxPictureBytes)
        error = report::tr("The picture cannot be loaded: the file is too large.");
    else if (!file.open(QIODevice::ReadOnly))
        error = report::tr("The picture cannot be loaded: %1").arg(file.errorString());
    else
        image = decodePicture(file.readAll(), &error);
    // Each of the three failures ends here with one message, and no object is changed.
    if (!image) {
        ShowInfo(report::tr("Report designer"), error);
        return;
    }
    // The picture is encoded once and stored as the text of every selected picture object.
    const QString data = QString::fromLatin1(encodePicture(*image));
    const QList<ObjectRef> pictures = objectsWith({Picture});
    // The macro makes the change to all the pictures one undo step.
    m_model->undoStack()->beginMacro(report::tr("Picture"));
    for (const ObjectRef &object : pictures)
        m_model->setObjectText(object, data);
    m_model->undoStack()->endMacro();
}

void DesignerInspector::markExpression(QWidget *editor, const QString &problem)
{
    editor->setProperty("invalid", !problem.isEmpty());
    // The tooltip carries the problem text. An empty problem clears the property, the tooltip and
    // the style.
    editor->setToolTip(problem);
    editor->setStyleSheet(problem.isEmpty()
                              ? QString()
                              : QStringLiteral("background-color: #ffd6d6; color: #b00000;"));
}

void DesignerInspector::checkText()
{
    // This runs whatever is selected and checks whatever the field holds.
    const QString problem = m_names.checkText(m_text->toPlainText());
    markExpression(m_text, problem);
    m_textProblem->setText(problem);
    m_textProblem->setVisible(!problem.isEmpty());
}

void DesignerInspector::insertExpression(const QString &expression)
{
    const QList<ObjectRef> texts = objectsWith({Text});
    if (texts.isEmpty())
        return;
    // Without focus the expression goes at the end of the text; with focus it goes at the cursor.
    if (!m_text->hasFocus())
        m_text->moveCursor(QTextCursor::End);
    m_text->insertPlainText(expression);
    commitText();
}

void DesignerInspector::editText()
{
    refresh();
    const QList<ObjectRef> selected = objects();
    // When the selection holds only pictures, the file chooser opens instead of a field getting
    // focus.
    if (!selected.isEmpty() && objectsWith({Picture}).size() == selected.size()) {
        choosePicture();
        return;
    }
    // isVisibleTo(this) asks whether refresh left the row visible, not whether the inspector is on
    // screen.
    if (m_text->isVisibleTo(this)) {
        m_text->setFocus();
        m_text->selectAll();
        return;
    }
    for (const Editor &editor : std::as_const(m_editors)) {
        if (editor.attribute() == QLatin1String("value") && editor.widget->isVisibleTo(this)) {
            editor.widget->setFocus();
            return;
        }
    }
}

bool DesignerInspector::eventFilter(QObject *watched, QEvent *event)
{
    // Each visit to the field is its own step; the text is already applied as typed, and
    // committing here would give every text of a mixed selection the first one's content.
    if (watched == m_text
        && (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn))
        m_textContinues = false;
    return QScrollArea::eventFilter(watched, event);
}

void DesignerInspector::refresh()
{
    m_refreshing = true;
    const QList<ObjectRef> selected = objects();
    const int band = m_canvas->currentBand();
    // Band rows show only when nothing is selected and the current band is valid. bandType then
    // decides which band rows apply.
    const bool showBand = selected.isEmpty() && band >= 0 && band < m_model->bandCount();
    QStringList kinds;
    for (const ObjectRef &object : selected) {
        const QString kind = m_model->objectKind(object);
        if (!kinds.contains(kind))
            kinds << kind;
    }
    const QString bandType = showBand ? bandTypeName(m_model->bandType(band)) : QString();

    QSet<QGroupBox *> used;
    for (Editor &editor : m_editors) {
        bool visible = false;
        if (editor.band()) {
            visible = showBand && editor.row->kinds.contains(bandType);
        } else if (!kinds.isEmpty()) {
            // A row shows only when every selected kind is among its kinds, so a mixed selection
            // sees only the shared rows. The name row shows only when exactly one object is
            // selected.
            visible = std::all_of(kinds.cbegin(), kinds.cend(),
                                  [&](const QString &k) { return editor.row->kinds.contains(k); });
            if (editor.attribute() == QLatin1String("name"))
                visible = selected.size() == 1;
        }
        // setRowVisible hides the label together with the widget.
        editor.form->setRowVisible(editor.widget, visible);
        if (!visible)
            continue;
        used.insert(static_cast<QGroupBox *>(editor.form->parentWidget()));
        // Composite rows such as colour, frame sides and text hold their inputs as children, so
        // those are blocked as well while show() runs.
        const QSignalBlocker block(editor.widget);
        for (QWidget *child : editor.widget->findChildren<QWidget *>())
            child->blockSignals(true);
        editor.show(current(editor));
        for (QWidget *child : editor.widget->findChildren<QWidget *>())
            child->blockSignals(false);
    }
    if (!selected.isEmpty()) {
        // Geometry shows the first selected object's rect, and its section stays visible for any
        // selection.
        used.insert(m_position);
        const QRectF rect = m_model->objectRect(selected.first());
        const double values[4] = {rect.left(), rect.top(), rect.width(), rect.height()};
        for (int i = 0; i < 4; ++i) {
            const QSignalBlocker block(m_geometry[i]);
            static_cast<QDoubleSpinBox *>(m_geometry[i])->setValue(values[i]);
        }
        // A focused text field is not overwritten, so the refresh that follows each commit does
        // not disturb typing.
        if (kinds.contains(Text) && !m_text->hasFocus()) {
            const QSignalBlocker block(m_text);
            m_text->setPlainText(m_model->objectText(objectsWith({Text}).first()));
        }
    }
    checkText();
    // A section is shown only when at least one of its rows was.
    for (QGroupBox *box : std::as_const(m_sections))
        box->setVisible(used.contains(box));
    if (showBand)
        m_bandSection->setTitle(report::tr("Band") + QStringLiteral(": ")
                                + m_model->bandName(band));
    m_empty->setVisible(selected.isEmpty() && !showBand);
    // The flag is cleared last, after every widget has been loaded.
    m_refreshing = false;
}

} // namespace report
