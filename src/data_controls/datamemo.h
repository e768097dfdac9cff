#pragma once

#include "fieldlink.h"

#include <QPlainTextEdit>

namespace dc {

// Multi-line text of a field.
class DataMemo : public QPlainTextEdit, public DataBound
{
    Q_OBJECT
public:
    explicit DataMemo(QWidget *parent = nullptr);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return DataBound::isReadOnly(); }

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showField();

    bool m_showing = false;
};

} // namespace dc
