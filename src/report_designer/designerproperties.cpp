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

const QString Text = QStringLiteral("text");
const QString Line = QStringLiteral("line");
const QString Rect = QStringLiteral("rect");
const QString Picture = QStringLiteral("picture");
const QString CheckBox = QStringLiteral("checkbox");
const QString Barcode = QStringLiteral("barcode");

QString number(double value)
{
    return formatNumber(value);
}

const char *const SideNames[4] = {"FrameLeft", "FrameTop", "FrameRight", "FrameBottom"};
const char *const SideLabels[4] = {"Left", "Top", "Right", "Bottom"};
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

QGroupBox *DesignerInspector::section(const QString &title)
{
    auto *box = new QGroupBox(title, widget());
    new QFormLayout(box);
    widget()->layout()->addWidget(box);
    m_sections << box;
    return box;
}

DesignerInspector::Editor &DesignerInspector::add(QGroupBox *box, const char *name,
                                                  const char *label, QWidget *widget,
                                                  const QString &attribute, const QString &fallback,
                                                  const QStringList &kinds, bool band)
{
    widget->setObjectName(QLatin1String(name));
    auto *form = static_cast<QFormLayout *>(box->layout());
    form->addRow(report::tr(label), widget);
    Editor editor;
    editor.widget = widget;
    editor.form = form;
    editor.attribute = attribute;
    editor.fallback = fallback;
    editor.kinds = kinds;
    editor.band = band;
    m_editors << editor;
    return m_editors.last();
}

void DesignerInspector::addCheck(QGroupBox *box, const char *name, const char *label,
                                 const QString &attribute, const QString &fallback,
                                 const QStringList &kinds, bool band)
{
    auto *check = new QCheckBox(box);
    Editor &editor = add(box, name, label, check, attribute, fallback, kinds, band);
    editor.show = [check](const QString &value) { check->setChecked(flagValue(value)); };
    const int index = int(m_editors.size()) - 1;
    connect(check, &QCheckBox::toggled, this, [this, index](bool on) {
        apply(m_editors[index], on ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void DesignerInspector::addChoice(QGroupBox *box, const char *name, const char *label,
                                  const QString &attribute, const QString &fallback,
                                  const QList<std::pair<QString, QString>> &choices,
                                  const QStringList &kinds, bool band, bool editable)
{
    auto *combo = new QComboBox(box);
    combo->setEditable(editable);
    for (const auto &[value, text] : choices)
        combo->addItem(text, value);
    Editor &editor = add(box, name, label, combo, attribute, fallback, kinds, band);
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
        const int at = combo->findText(combo->currentText());
        const QString value = at >= 0 && combo->itemData(at).isValid()
            ? combo->itemData(at).toString()
            : combo->currentText().trimmed();
        apply(m_editors[index], value);
    };
    connect(combo, &QComboBox::activated, this, commit);
    if (editable)
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, commit);
}

void DesignerInspector::addNumber(QGroupBox *box, const char *name, const char *label,
                                  const QString &attribute, const QString &fallback, double most,
                                  const QStringList &kinds, bool band)
{
    auto *spin = new QDoubleSpinBox(box);
    spin->setDecimals(2);
    spin->setRange(0, most);
    spin->setKeyboardTracking(false);
    Editor &editor = add(box, name, label, spin, attribute, fallback, kinds, band);
    editor.show = [spin](const QString &value) { spin->setValue(value.toDouble()); };
    const int index = int(m_editors.size()) - 1;
    connect(spin, &QDoubleSpinBox::valueChanged, this,
            [this, index](double value) { apply(m_editors[index], number(value)); });
}

void DesignerInspector::addLine(QGroupBox *box, const char *name, const char *label,
                                const QString &attribute, const QString &fallback,
                                const QStringList &kinds, bool band, bool expression)
{
    auto *edit = new QLineEdit(box);
    Editor &editor = add(box, name, label, edit, attribute, fallback, kinds, band);
    editor.show = [this, edit, expression](const QString &value) {
        edit->setText(value);
        if (expression)
            markExpression(edit, value.isEmpty() ? QString() : m_names.checkExpression(value));
    };
    const int index = int(m_editors.size()) - 1;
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

void DesignerInspector::addColor(QGroupBox *box, const char *name, const char *label,
                                 const QString &attribute, const QString &fallback,
                                 const QStringList &kinds)
{
    auto *row = new QWidget(box);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *edit = new QLineEdit(row);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(QStringLiteral("#rrggbb"));
    auto *pick = new QToolButton(row);
    pick->setObjectName(QLatin1String(name) + QStringLiteral("Button"));
    pick->setText(QStringLiteral("…"));
    pick->setToolTip(report::tr("Choose a colour"));
    layout->addWidget(edit, 1);
    layout->addWidget(pick);
    Editor &editor = add(box, "", label, row, attribute, fallback, kinds);
    row->setObjectName(QLatin1String(name) + QStringLiteral("Row"));
    editor.show = [edit](const QString &value) { edit->setText(value); };
    const int index = int(m_editors.size()) - 1;
    const auto commit = [this, index, edit] {
        const QString value = edit->text().trimmed();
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
            edit->setText(static_cast<QColorDialog &>(form).currentColor().name());
            commit();
        });
    });
}

void DesignerInspector::buildUi()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    setWidget(page);
    m_empty = new QLabel(report::tr("Nothing is selected."), page);
    m_empty->setObjectName(QStringLiteral("NothingSelected"));
    layout->addWidget(m_empty);

    const QStringList all = {Text, Line, Rect, Picture, CheckBox, Barcode};
    m_position = section(report::tr("Position and size"));
    const char *geometryNames[4] = {"Left", "Top", "Width", "Height"};
    const char *geometryLabels[4] = {"From left", "From top", "Width", "Height"};
    for (int i = 0; i < 4; ++i) {
        auto *spin = new QDoubleSpinBox(m_position);
        spin->setDecimals(2);
        spin->setRange(i < 2 ? -1000 : 0, 2000);
        spin->setSuffix(QStringLiteral(" mm"));
        spin->setKeyboardTracking(false);
        spin->setObjectName(QLatin1String(geometryNames[i]));
        static_cast<QFormLayout *>(m_position->layout())
            ->addRow(report::tr(geometryLabels[i]), spin);
        connect(spin, &QDoubleSpinBox::valueChanged, this,
                [this, i](double value) { applyGeometry(i, value); });
        m_geometry[i] = spin;
    }
    addLine(m_position, "ObjectName", "Name", QStringLiteral("name"), {}, all);

    m_content = section(report::tr("Content"));
    {
        auto *row = new QWidget(m_content);
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        m_text = new QPlainTextEdit(row);
        m_text->setObjectName(QStringLiteral("Text"));
        m_text->setTabChangesFocus(true);
        m_text->setFixedHeight(m_text->fontMetrics().lineSpacing() * 4 + 10);
        m_text->installEventFilter(this);
        m_textProblem = new QLabel(row);
        m_textProblem->setObjectName(QStringLiteral("TextProblem"));
        m_textProblem->setWordWrap(true);
        m_textProblem->setStyleSheet(QStringLiteral("color: #b00000;"));
        m_textProblem->hide();
        auto *edit = new QPushButton(report::tr("Edit text…"), row);
        edit->setObjectName(QStringLiteral("EditText"));
        rowLayout->addWidget(m_text);
        rowLayout->addWidget(m_textProblem);
        rowLayout->addWidget(edit, 0, Qt::AlignLeft);
        Editor &editor = add(m_content, "TextRow", "Text", row, {}, {}, {Text});
        editor.show = [this](const QString &) {};
        connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
            checkText();
            commitText(); // the canvas shows the text as it is typed
        });
        // Typing is one step until the field is left or anything else changes the history.
        connect(m_model->undoStack(), &QUndoStack::indexChanged, this, [this] {
            if (!m_committingText)
                m_textContinues = false;
        });
        connect(edit, &QPushButton::clicked, this, [this] {
            auto dialog = std::make_unique<QDialog>();
            dialog->setObjectName(QStringLiteral("TextEditor"));
            dialog->setWindowTitle(report::tr("Text"));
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
                m_text->setPlainText(
                    form.findChild<QPlainTextEdit *>(QStringLiteral("TextEditorText"))
                        ->toPlainText());
                commitText();
            });
        });
    }
    addLine(m_content, "Value", "Value", QStringLiteral("value"), {}, {CheckBox, Barcode}, false,
            true);
    addChoice(m_content, "BarcodeType", "Bar code type", QStringLiteral("type"),
              QStringLiteral("code128"),
              {{QStringLiteral("code128"), QStringLiteral("Code 128")},
               {QStringLiteral("ean13"), QStringLiteral("EAN-13")},
               {QStringLiteral("qr"), QStringLiteral("QR")}},
              {Barcode});
    addChoice(m_content, "Format", "Display format", QStringLiteral("format"), {},
              {{QString(), QString()},
               {QStringLiteral("0"), QStringLiteral("0")},
               {QStringLiteral("0.00"), QStringLiteral("0.00")},
               {QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00")},
               {QStringLiteral("date"), QStringLiteral("date")}},
              {Text}, false, true);
    {
        auto *load = new QPushButton(report::tr("Load from file…"), m_content);
        Editor &editor = add(m_content, "PictureFile", "Picture", load, {}, {}, {Picture});
        editor.show = [](const QString &) {};
        connect(load, &QPushButton::clicked, this, &DesignerInspector::choosePicture);
    }
    addCheck(m_content, "KeepAspect", "Keep proportions", QStringLiteral("keepAspect"),
             QStringLiteral("1"), {Picture});

    QGroupBox *font = section(report::tr("Font"));
    {
        auto *family = new QFontComboBox(font);
        // Long family names must not widen the whole inspector.
        family->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        family->setMinimumContentsLength(12);
        Editor &editor = add(font, "FontFamily", "Font", family, QStringLiteral("font"),
                             QStringLiteral("Arial"), {Text});
        editor.show = [family](const QString &value) { family->setCurrentFont(QFont(value)); };
        const int index = int(m_editors.size()) - 1;
        connect(family, &QFontComboBox::currentFontChanged, this,
                [this, index](const QFont &f) { apply(m_editors[index], f.family()); });
    }
    addNumber(font, "FontSize", "Size", QStringLiteral("size"), QStringLiteral("10"), 400, {Text});
    addCheck(font, "Bold", "Bold", QStringLiteral("bold"), QStringLiteral("0"), {Text});
    addCheck(font, "Italic", "Italic", QStringLiteral("italic"), QStringLiteral("0"), {Text});
    addCheck(font, "Underline", "Underline", QStringLiteral("underline"), QStringLiteral("0"),
             {Text});
    addColor(font, "Color", "Colour", QStringLiteral("color"), QStringLiteral("#000000"),
             {Text, Line, Barcode});

    QGroupBox *arrange = section(report::tr("Layout"));
    addChoice(arrange, "Align", "Horizontal alignment", QStringLiteral("align"),
              QStringLiteral("left"),
              {{QStringLiteral("left"), report::tr("Left")},
               {QStringLiteral("center"), report::tr("Centre")},
               {QStringLiteral("right"), report::tr("Right")},
               {QStringLiteral("justify"), report::tr("Justify")}},
              {Text});
    addChoice(arrange, "VAlign", "Vertical alignment", QStringLiteral("valign"),
              QStringLiteral("top"),
              {{QStringLiteral("top"), report::tr("Top")},
               {QStringLiteral("center"), report::tr("Middle")},
               {QStringLiteral("bottom"), report::tr("Bottom")}},
              {Text});
    addCheck(arrange, "Wrap", "Word wrap", QStringLiteral("wrap"), QStringLiteral("1"), {Text});
    addChoice(arrange, "Fit", "Fit", QStringLiteral("fit"), QStringLiteral("grow"),
              {{QStringLiteral("grow"), report::tr("Grow")},
               {QStringLiteral("shrink"), report::tr("Shrink")},
               {QStringLiteral("cut"), report::tr("Cut off")}},
              {Text});

    m_frame = section(report::tr("Frame and fill"));
    {
        auto *row = new QWidget(m_frame);
        auto *rowLayout = new QGridLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < 4; ++i) {
            auto *side = new QCheckBox(report::tr(SideLabels[i]), row);
            side->setObjectName(QLatin1String(SideNames[i]));
            rowLayout->addWidget(side, i / 2, i % 2);
            connect(side, &QCheckBox::toggled, this, &DesignerInspector::applyFrameSides);
            m_frameSides[i] = side;
        }
        Editor &editor
            = add(m_frame, "FrameSides", "Frame", row, QStringLiteral("frame"), {}, {Text, Rect});
        editor.show = [this](const QString &value) {
            const QString frame = value.toLower();
            for (int i = 0; i < 4; ++i)
                static_cast<QCheckBox *>(m_frameSides[i])
                    ->setChecked(frame == QLatin1String("all") || frame.contains(SideLetters[i]));
        };
    }
    addNumber(m_frame, "FrameWidth", "Frame width", QStringLiteral("frameWidth"),
              QStringLiteral("0.2"), 20, {Text, Rect});
    addColor(m_frame, "FrameColor", "Frame colour", QStringLiteral("frameColor"),
             QStringLiteral("#000000"), {Text, Rect});
    addColor(m_frame, "Fill", "Fill", QStringLiteral("fill"), QStringLiteral("none"), {Text, Rect});
    addNumber(m_frame, "LineWidth", "Line width", QStringLiteral("lineWidth"),
              QStringLiteral("0.2"), 20, {Line});

    m_bandSection = section(report::tr("Band"));
    const QStringList allBands = [] {
        QStringList names;
        for (int t = 0; t < int(BandType::Unknown); ++t)
            names << bandTypeName(BandType(t));
        return names;
    }();
    const QString master = bandTypeName(BandType::MasterData);
    const QString detail = bandTypeName(BandType::DetailData);
    const QString group = bandTypeName(BandType::GroupHeader);
    addLine(m_bandSection, "BandName", "Name", QStringLiteral("name"), {}, allBands, true);
    addNumber(m_bandSection, "BandHeight", "Height", QStringLiteral("height"), QStringLiteral("0"),
              2000, allBands, true);
    addChoice(m_bandSection, "BandDataset", "Data source", QStringLiteral("dataset"), {},
              {{QString(), QString()},
               {QStringLiteral("frxDBDataset1"), QStringLiteral("frxDBDataset1")},
               {QStringLiteral("frxDBDataset2"), QStringLiteral("frxDBDataset2")}},
              {master, detail}, true);
    addChoice(m_bandSection, "MasterField", "Master field", QStringLiteral("masterField"), {}, {},
              {detail}, true, true);
    addChoice(m_bandSection, "DetailField", "Detail field", QStringLiteral("detailField"), {}, {},
              {detail}, true, true);
    addLine(m_bandSection, "Condition", "Group condition", QStringLiteral("condition"), {}, {group},
            true, true);
    addCheck(m_bandSection, "KeepTogether", "Keep together", QStringLiteral("keepTogether"),
             QStringLiteral("0"), {group, master}, true);
    addCheck(m_bandSection, "NewPage", "Start on a new page", QStringLiteral("newPage"),
             QStringLiteral("0"), {group, master}, true);
    addCheck(m_bandSection, "RepeatOnNewPage", "Repeat on a new page",
             QStringLiteral("repeatOnNewPage"), QStringLiteral("0"),
             {group, bandTypeName(BandType::DetailHeader)}, true);
    addCheck(m_bandSection, "BandVisible", "Visible", QStringLiteral("visible"),
             QStringLiteral("1"), allBands, true);
    layout->addStretch(1);
}

void DesignerInspector::setNames(const DesignerNames &names)
{
    m_names = names;
    for (const Editor &editor : std::as_const(m_editors)) {
        const bool masterField = editor.attribute == QLatin1String("masterField");
        if (!masterField && editor.attribute != QLatin1String("detailField"))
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
        if (kinds.contains(m_model->objectKind(object)))
            out << object;
    }
    return out;
}

QString DesignerInspector::current(const Editor &editor) const
{
    QString value;
    if (editor.band) {
        const int band = m_canvas->currentBand();
        if (band < 0 || band >= m_model->bandCount())
            return editor.fallback;
        value = editor.attribute == QLatin1String("height")
            ? number(m_model->bandHeight(band))
            : m_model->bandAttribute(band, editor.attribute);
    } else {
        const QList<ObjectRef> having = objectsWith(editor.kinds);
        if (having.isEmpty() || editor.attribute.isEmpty())
            return editor.fallback;
        value = m_model->objectAttribute(having.first(), editor.attribute);
    }
    return value.isEmpty() ? editor.fallback : value;
}

void DesignerInspector::apply(const Editor &editor, const QString &value)
{
    if (m_refreshing || editor.attribute.isEmpty())
        return;
    if (editor.band) {
        const int band = m_canvas->currentBand();
        if (band < 0 || band >= m_model->bandCount())
            return;
        const QString old = editor.attribute == QLatin1String("height")
            ? number(m_model->bandHeight(band))
            : m_model->bandAttribute(band, editor.attribute);
        if (old != value && !(old.isEmpty() && value == editor.fallback))
            m_model->setBandAttribute(band, editor.attribute, value);
        return;
    }
    const QList<ObjectRef> having = objectsWith(editor.kinds);
    bool differs = false;
    for (const ObjectRef &object : having) {
        const QString old = m_model->objectAttribute(object, editor.attribute);
        differs |= old != value && !(old.isEmpty() && value == editor.fallback);
    }
    if (differs)
        m_model->setObjectsAttribute(having, editor.attribute, value);
}

void DesignerInspector::applyGeometry(int coordinate, double value)
{
    if (m_refreshing)
        return;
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
    for (int i = 0; i < 4; ++i) {
        if (static_cast<QCheckBox *>(m_frameSides[i])->isChecked())
            frame += SideLetters[i];
    }
    const QList<ObjectRef> having = objectsWith({Text, Rect});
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
    if (std::all_of(texts.cbegin(), texts.cend(),
                    [&](const ObjectRef &object) { return m_model->objectText(object) == text; }))
        return;
    m_committingText = true;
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
    if (QFileInfo(path).size() > MaxPictureBytes)
        error = QStringLiteral("Obrázek nelze načíst: soubor je příliš velký.");
    else if (!file.open(QIODevice::ReadOnly))
        error = QStringLiteral("Obrázek nelze načíst: %1").arg(file.errorString());
    else
        image = decodePicture(file.readAll(), &error);
    if (!image) {
        ShowInfo(QStringLiteral("Editor předloh tisku"), error);
        return;
    }
    const QString data = QString::fromLatin1(encodePicture(*image));
    const QList<ObjectRef> pictures = objectsWith({Picture});
    m_model->undoStack()->beginMacro(report::tr("Picture"));
    for (const ObjectRef &object : pictures)
        m_model->setObjectText(object, data);
    m_model->undoStack()->endMacro();
}

void DesignerInspector::markExpression(QWidget *editor, const QString &problem)
{
    editor->setProperty("invalid", !problem.isEmpty());
    editor->setToolTip(problem);
    editor->setStyleSheet(problem.isEmpty()
                              ? QString()
                              : QStringLiteral("background-color: #ffd6d6; color: #b00000;"));
}

void DesignerInspector::checkText()
{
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
    if (!m_text->hasFocus())
        m_text->moveCursor(QTextCursor::End);
    m_text->insertPlainText(expression);
    commitText();
}

void DesignerInspector::editText()
{
    refresh();
    const QList<ObjectRef> selected = objects();
    if (!selected.isEmpty() && objectsWith({Picture}).size() == selected.size()) {
        choosePicture();
        return;
    }
    if (m_text->isVisibleTo(this)) {
        m_text->setFocus();
        m_text->selectAll();
        return;
    }
    for (const Editor &editor : std::as_const(m_editors)) {
        if (editor.attribute == QLatin1String("value") && editor.widget->isVisibleTo(this)) {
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
        if (editor.band) {
            visible = showBand && editor.kinds.contains(bandType);
        } else if (!kinds.isEmpty()) {
            visible = std::all_of(kinds.cbegin(), kinds.cend(),
                                  [&](const QString &k) { return editor.kinds.contains(k); });
            if (editor.attribute == QLatin1String("name"))
                visible = selected.size() == 1;
        }
        editor.form->setRowVisible(editor.widget, visible);
        if (!visible)
            continue;
        used.insert(static_cast<QGroupBox *>(editor.form->parentWidget()));
        const QSignalBlocker block(editor.widget);
        for (QWidget *child : editor.widget->findChildren<QWidget *>())
            child->blockSignals(true);
        editor.show(current(editor));
        for (QWidget *child : editor.widget->findChildren<QWidget *>())
            child->blockSignals(false);
    }
    if (!selected.isEmpty()) {
        used.insert(m_position);
        const QRectF rect = m_model->objectRect(selected.first());
        const double values[4] = {rect.left(), rect.top(), rect.width(), rect.height()};
        for (int i = 0; i < 4; ++i) {
            const QSignalBlocker block(m_geometry[i]);
            static_cast<QDoubleSpinBox *>(m_geometry[i])->setValue(values[i]);
        }
        if (kinds.contains(Text) && !m_text->hasFocus()) {
            const QSignalBlocker block(m_text);
            m_text->setPlainText(m_model->objectText(objectsWith({Text}).first()));
        }
    }
    checkText();
    for (QGroupBox *box : std::as_const(m_sections))
        box->setVisible(used.contains(box));
    if (showBand)
        m_bandSection->setTitle(report::tr("Band") + QStringLiteral(": ")
                                + m_model->bandName(band));
    m_empty->setVisible(selected.isEmpty() && !showBand);
    m_refreshing = false;
}

} // namespace report
