/*
 * Builds the user's details form from the shared profile rows plus three rows of its own: the web
 * address and two reserve fields.
 */
#include "nastav_uziv_f.h"

Tnastav_uziv::Tnastav_uziv(QWidget *owner)
    : TProfilDialog(owner, QStringLiteral("nastav_uziv"), QSize(430, 423),
                    {
                        {"La_WWW", "URL webu", "WWW"},
                        {"La_Rezerva1", "Rezerva 1", "Rezerva1"},
                        {"La_Rezerva2", "Rezerva 2", "Rezerva2"},
                    })
{ }
