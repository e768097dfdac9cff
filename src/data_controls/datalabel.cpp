#include "datalabel.h"

namespace dc {

DataLabel::DataLabel(QWidget *parent) : QLabel(parent), DataBound(this)
{
    // Field values are shown as they are, never as rich text.
    setTextFormat(Qt::PlainText);
    connect(&m_link, &FieldLink::changed, this, [this] { setText(m_link.displayText()); });
}

} // namespace dc
