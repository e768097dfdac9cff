/*
 * Builds the owner dialog entirely through TProfilDialog, passing its object name, size and two
 * rows of three names each.
 */
#include "nastav_majitele_f.h"

Tnastav_majitele::Tnastav_majitele(QWidget *owner)
    : TProfilDialog(owner, QStringLiteral("nastav_majitele"), QSize(430, 390),
                    {
                        {"La_Poznamka1", "Poznámka 1", "Poznamka1"},
                        {"La_Poznamka2", "Poznámka 2", "Poznamka2"},
                    })
{ }
