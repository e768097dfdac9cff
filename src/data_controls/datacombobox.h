#pragma once

#include "fieldlink.h"

#include <QComboBox>

namespace dc {

// Combo box of a field over a list of texts. A pick list (not editable) writes the chosen
// text; an editable one also takes typed text, checked like the edit's.
class DataComboBox : public QComboBox, public DataBound
{
    Q_OBJECT
public:
    explicit DataComboBox(QWidget *parent = nullptr);

    void setEditable(bool editable);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField();
};

} // namespace dc
