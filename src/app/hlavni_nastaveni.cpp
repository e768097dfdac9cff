/*
 * Runs the program-settings, user-details and owner-details dialogs. Each dialog works on a copy
 * of the current record: the form is loaded from the record, and a callback passed to
 * SpustitFormular reads the shown form into the copy. Nothing changes unless the result is OK. The
 * program and user copies replace the live records only when ZapsatSouborNastaveni reports that
 * the settings file was written. Owner values go key by key to the database through DBModel.
 */
#include "hlavni_f.h"

#include "nastav_majitele_f.h"
#include "nastav_programu_f.h"
#include "nastav_uziv_f.h"
#include "record_store/database_error.h"
#include "utilities/application.h"
#include "utilities/inifile.h"
#include "utilities/messages.h"

#include <QAction>
#include <functional>
#include <memory>

// The main window's side of the settings and profile dialogs. A record takes the confirmed
// values only once they are stored, so what the program works with is what it will find again.

void Thlavni::Akce_NastavProgramuExecute()
{
    const QString caption = Akce(QStringLiteral("Akce_NastavProgramu"))->text();
    auto form = std::make_unique<Tnastav_programu>(this);
    form->setWindowTitle(caption);
    form->Nacist(NastavProgramu);
    // Working on a copy leaves NastavProgramu untouched when the dialog is cancelled or the file
    // write fails.
    TNastavProgramu nove = NastavProgramu;
    if (SpustitFormular(std::move(form),
                        [&nove](QDialog &f) { static_cast<Tnastav_programu &>(f).Precist(nove); })
        != ModalResult::Ok)
        return;

    if (!ZapsatSouborNastaveni(IniFileName(),
                               [&nove](IniFile &ini) { WriteNastavProgramu(ini, nove); }))
        return;
    // The old language is kept for the comparison after the swap; a new language only shows a
    // restart notice.
    const QString puvodniJazyk = NastavProgramu.Jazyk;
    NastavProgramu = nove;
    if (NastavProgramu.Jazyk != puvodniJazyk)
        ShowInfo(caption, QStringLiteral("Změna jazyku se projeví po restartu programu."));
}

void Thlavni::Akce_UdajeUzivateleExecute()
{
    auto form = std::make_unique<Tnastav_uziv>(this);
    form->setWindowTitle(Akce(QStringLiteral("Akce_UdajeUzivatele"))->text());
    form->Nacist(Uzivatel, UzivatelKeys);
    TUzivatel novy = Uzivatel;
    if (SpustitFormular(
            std::move(form),
            [&novy](QDialog &f) { static_cast<Tnastav_uziv &>(f).Precist(novy, UzivatelKeys); })
        != ModalResult::Ok)
        return;

    if (ZapsatSouborNastaveni(IniFileName(), [&novy](IniFile &ini) { WriteUzivatel(ini, novy); }))
        Uzivatel = novy;
}

void Thlavni::Akce_UdajeMajiteleExecute()
{
    // Owner data is stored through the database model, so with no model open there is nothing to
    // edit.
    if (!DBModel)
        return;
    auto form = std::make_unique<Tnastav_majitele>(this);
    form->setWindowTitle(Akce(QStringLiteral("Akce_UdajeMajitele"))->text());
    form->Nacist(Majitel, MajitelKeys);
    TMajitel novy = Majitel;
    if (SpustitFormular(
            std::move(form),
            [&novy](QDialog &f) { static_cast<Tnastav_majitele &>(f).Precist(novy, MajitelKeys); })
        != ModalResult::Ok)
        return;

    // Each key commits on its own; after a failure the record holds exactly the keys stored.
    try {
        // Only changed keys are written. If writing the third changed key throws, the first two
        // are already both stored and copied into Majitel.
        for (const OwnerMember &m : MajitelKeys) {
            if (novy.*m.member != Majitel.*m.member) {
                DBModel->SetSetting(QLatin1String(m.key), novy.*m.member);
                Majitel.*m.member = novy.*m.member;
            }
        }
    } catch (const record_store::DatabaseError &e) {
        HandleException(e);
    }
}
