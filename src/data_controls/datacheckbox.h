#pragma once

#include "fieldlink.h"

#include <QCheckBox>

namespace dc {

// Check box of a field: a Boolean field takes true/false, any other field the texts for
// ticked and unticked ("1" and "0" unless set). A null or other value shows the third state.
class DataCheckBox : public QCheckBox, public DataBound
{
    Q_OBJECT
public:
    explicit DataCheckBox(QWidget *parent = nullptr);

    void setValueChecked(const QString &value);
    QString valueChecked() const { return m_valueChecked; }
    void setValueUnchecked(const QString &value);
    QString valueUnchecked() const { return m_valueUnchecked; }

protected:
    void nextCheckState() override;

private:
    void showField();

    QString m_valueChecked = QStringLiteral("1");
    QString m_valueUnchecked = QStringLiteral("0");
};

} // namespace dc
