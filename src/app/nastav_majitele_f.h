#pragma once

#include "nastaveni_common.h"

// The owner details of the open register: one edit per member of `TMajitel`.
class Tnastav_majitele : public TProfilDialog
{
    Q_OBJECT
public:
    explicit Tnastav_majitele(QWidget *owner = nullptr);
};
