#pragma once

#include "fieldlink.h"

#include <QLineEdit>

namespace dc {

// One-line edit of a field. Numbers show with the field's display format and take the
// program's decimal comma.
class DataEdit : public QLineEdit, public DataBound
{
    Q_OBJECT
public:
    explicit DataEdit(QWidget *parent = nullptr);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return DataBound::isReadOnly(); }

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField();
};

} // namespace dc
