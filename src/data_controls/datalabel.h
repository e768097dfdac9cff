#pragma once

#include "fieldlink.h"

#include <QLabel>

namespace dc {

// Shows the text of a field; never edits it.
class DataLabel : public QLabel, public DataBound
{
    Q_OBJECT
public:
    explicit DataLabel(QWidget *parent = nullptr);
};

} // namespace dc
