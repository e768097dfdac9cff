#pragma once

#include <QRect>
#include <QString>
#include <span>

class QWidget;
namespace dataset {
class DataSource;
}

// One data-bound control of an editor frame with its label; the frames list them in tab order.
struct FrameControl
{
    enum Kind { Edit, EditableCombo, PickList, Lookup, Memo, CheckBox, Display };

    Kind kind;
    const char *field; // the bound column; the control is named by its kind's prefix + field
    QRect geometry; // a height of 0 takes the control's usual height, a width of 0 its own
    QRect labelGeometry = {}; // label "La_" + field, a check box has none; width 0: its caption's
    bool labelLeftAligned = false;
    const char *caption = nullptr; // caption of the label or check box; null: set by the frame
    const char *unit = nullptr; // unit shown right of the control, in the label's name + "2"
};

// The names of the control ("Ed_", "CB_", "Me_" or "DB_" + field) and of its label ("La_" + field).
QString FrameControlName(const FrameControl &control);
QString FrameLabelName(const FrameControl &control);

// Creates the controls and labels of a frame; the list's order is the tab order.
void BuildFrameControls(QWidget *frame, std::span<const FrameControl> controls);

// Sets the captions that the list gives and binds every control to its field of source.
void BindFrameControls(QWidget *frame, std::span<const FrameControl> controls,
                       dataset::DataSource *source);

// Sets a label's caption; a label placed without a width takes the width of its caption.
void SetFrameCaption(QWidget *frame, const QString &labelName, const QString &caption);
