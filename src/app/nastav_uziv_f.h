#pragma once

#include "nastaveni_common.h"

// The user's details (the inspecting technician or firm): one edit per member of `TUzivatel`.
class Tnastav_uziv : public TProfilDialog
{
    Q_OBJECT
public:
    explicit Tnastav_uziv(QWidget *owner = nullptr);
};
