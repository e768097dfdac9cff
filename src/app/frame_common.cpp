/*
 * Builds and binds data-bound form frames from a table of FrameControl entries. BuildFrameControls
 * creates one control per entry, named by a kind prefix plus the field. It sizes each control and
 * adds a caption label, and a unit label where one is given, for every kind except check boxes. It
 * also chains the tab order over the focusable controls. BindFrameControls later finds the same
 * controls by name, sets captions and unit texts, and binds each to the data source and field.
 * Both functions must get the same table, with the build done first.
 */
#include "frame_common.h"

#include "data_controls/datacheckbox.h"
#include "data_controls/datacombobox.h"
#include "data_controls/dataedit.h"
#include "data_controls/datalabel.h"
#include "data_controls/datalookupcombobox.h"
#include "data_controls/datamemo.h"

#include <QLabel>

namespace {

constexpr int ControlHeight = 23;
constexpr int LabelHeight = 15;
constexpr int UnitGap = 8;
// Property that marks labels whose width follows their text whenever SetFrameCaption sets it.
const char *const AutoWidth = "autoWidth";

QLabel *addLabel(QWidget *frame, const QString &name, const QRect &geometry, Qt::Alignment align)
{
    auto *label = new QLabel(frame);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align | Qt::AlignVCenter);
    // A width of 0 in the table means the label sizes itself to its text.
    label->setProperty(AutoWidth, geometry.width() == 0);
    // Every label gets the same fixed height, whatever height the table gives.
    label->setGeometry(geometry.x(), geometry.y(), geometry.width(), LabelHeight);
    // Some labels reach over a neighbouring control; clicks must still reach the control.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The label is moved to the bottom of the stacking order, so the controls it overlaps draw
    // above it.
    label->lower();
    return label;
}

QWidget *createControl(const FrameControl &c, QWidget *frame)
{
    switch (c.kind) {
    case FrameControl::Edit:
        return new dc::DataEdit(frame);
    case FrameControl::EditableCombo: {
        auto *combo = new dc::DataComboBox(frame);
        combo->setEditable(true);
        return combo;
    }
    case FrameControl::PickList:
        return new dc::DataComboBox(frame);
    case FrameControl::Lookup:
        return new dc::DataLookupComboBox(frame);
    case FrameControl::Memo: {
        auto *memo = new dc::DataMemo(frame);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return memo;
    }
    case FrameControl::CheckBox:
        return new dc::DataCheckBox(frame);
    case FrameControl::Display: {
        auto *label = new dc::DataLabel(frame);
        label->setFocusPolicy(Qt::NoFocus);
        return label;
    }
    }
    return nullptr;
}

} // namespace

QString FrameControlName(const FrameControl &control)
{
    // Combo, pick list, lookup and check box keep "CB_". An edit on field "X" is named "Ed_X", and
    // its label "La_X".
    const char *prefix = "CB_";
    switch (control.kind) {
    case FrameControl::Edit:
        prefix = "Ed_";
        break;
    case FrameControl::Memo:
        prefix = "Me_";
        break;
    case FrameControl::Display:
        prefix = "DB_";
        break;
    case FrameControl::EditableCombo:
    case FrameControl::PickList:
    case FrameControl::Lookup:
    case FrameControl::CheckBox:
        break;
    }
    return QLatin1String(prefix) + QLatin1String(control.field);
}

QString FrameLabelName(const FrameControl &control)
{
    return QStringLiteral("La_") + QLatin1String(control.field);
}

void BuildFrameControls(QWidget *frame, std::span<const FrameControl> controls)
{
    QWidget *previous = nullptr;
    for (const FrameControl &c : controls) {
        QWidget *control = createControl(c, frame);
        control->setObjectName(FrameControlName(c));
        QRect g = c.geometry;
        if (g.height() == 0)
            g.setHeight(c.kind == FrameControl::Display ? LabelHeight : ControlHeight);
        if (g.width() == 0)
            g.setWidth(control->sizeHint().width());
        control->setGeometry(g);
        if (c.kind != FrameControl::CheckBox) {
            const Qt::Alignment align = c.labelLeftAligned ? Qt::AlignLeft : Qt::AlignRight;
            addLabel(frame, FrameLabelName(c), c.labelGeometry, align);
            if (c.unit)
                addLabel(frame, FrameLabelName(c) + QLatin1Char('2'),
                         QRect(g.right() + 1 + UnitGap, c.labelGeometry.y(), 0, 0), Qt::AlignLeft);
        }
        // Controls that take no focus stay out of the tab chain. The others follow in table order.
        if (control->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

void BindFrameControls(QWidget *frame, std::span<const FrameControl> controls,
                       dataset::DataSource *source)
{
    for (const FrameControl &c : controls) {
        // Controls are found by the same names BuildFrameControls gave them.
        auto *control = frame->findChild<QWidget *>(FrameControlName(c));
        if (c.caption) {
            // A check box shows its caption itself, because no label was built for it.
            if (auto *check = qobject_cast<QCheckBox *>(control)) {
                check->setText(QString::fromUtf8(c.caption));
                check->adjustSize();
            } else {
                SetFrameCaption(frame, FrameLabelName(c), QString::fromUtf8(c.caption));
            }
        }
        if (c.unit)
            SetFrameCaption(frame, FrameLabelName(c) + QLatin1Char('2'), QString::fromUtf8(c.unit));
        // Each control is bound through its dc::DataBound base to the source and the column named
        // by field.
        auto *bound = dynamic_cast<dc::DataBound *>(control);
        bound->setDataSource(source);
        bound->setDataField(QLatin1String(c.field));
    }
}

void SetFrameCaption(QWidget *frame, const QString &labelName, const QString &caption)
{
    auto *label = frame->findChild<QLabel *>(labelName);
    label->setText(caption);
    // Auto-width labels take their text's width and keep their height. Fixed-width labels keep the
    // width from the table.
    if (label->property(AutoWidth).toBool())
        label->resize(label->sizeHint().width(), label->height());
}
