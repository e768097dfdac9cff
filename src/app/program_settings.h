#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class IniFile;

// The user's details (the inspecting technician or firm), printed on protocols.
struct TUzivatel
{
    QString Nazev, UliceCislo, Mesto, PSC, Stat, ICO, Osoba, Tel, Email, WWW, Rezerva1, Rezerva2;
};

// The program defaults.
struct TNastavProgramu
{
    QString VychoziTypUkonu = QStringLiteral("Revize");
    int VychoziDatum = 0; // 0 today, 1 the date of the last inserted measurement
    QString VychoziRevTechnik;
    QString VychoziMerPristroj1;
    QString VychoziMerPristroj2;
    QString Jazyk = QStringLiteral("Czech");
    bool PosledniSoubor = false;
};

// Search parameters: the ";"-separated appliance columns searched and the last search text.
struct TFindParam
{
    QString FieldList;
    QString Text;
};

// The owner of the appliances of the open register, stored in the register file.
struct TMajitel
{
    QString Nazev, UliceCislo, Mesto, PSC, Stat, ICO, Osoba, Tel, Email, Poznamka1, Poznamka2;
};

// Member pointers in the order of the settings file or the register's keys, so reading and
// writing walk one list.
struct TextMember
{
    const char *key;
    QString TUzivatel::*member;
};
struct OwnerMember
{
    const char *key;
    QString TMajitel::*member;
};
extern const TextMember UzivatelKeys[12];
extern const OwnerMember MajitelKeys[11];

// Writes the settings file in one save; a failure goes to the program's error handler and gives
// false, the file then being as it was. A file IniFile refuses to read is left alone and counts
// as written: start-up has told the user that this run's settings are not kept.
bool ZapsatSouborNastaveni(const QString &fileName, const std::function<void(IniFile &)> &write);

void ReadUzivatel(const IniFile &ini, TUzivatel &u);
void WriteUzivatel(IniFile &ini, const TUzivatel &u);
void ReadNastavProgramu(const IniFile &ini, TNastavProgramu &n);
void WriteNastavProgramu(IniFile &ini, const TNastavProgramu &n);

// The main window's frame: the stored position and the size unless the title bar (the top strip
// of the frame) would be off every screen, the size is not positive or exceeds all the screens
// together (and the default), or an edge lies beyond the integer range; then the default
// position, and the default size for a bad size. `screens` are the screens' available areas;
// with none known, only the size and the integer range are judged.
QRect PolohaOkna(QPoint stored, QSize size, QPoint defaultPosition, QSize defaultSize,
                 const QList<QRect> &screens);
