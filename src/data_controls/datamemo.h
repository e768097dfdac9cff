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
    // The field's text breaks its lines with CR LF (as files from other programs do): edits keep
    // that, so typing in one line does not rewrite every other line break of the note.
    bool m_crlf = false;
};

} // namespace dc
