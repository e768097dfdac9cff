/*
 * Reads and writes the user's details and the program defaults in their INI sections. The
 * key-to-member tables let each read and write be one loop over the same list.
 * ZapsatSouborNastaveni wraps a caller's writes in open, write and save. Any IniError from those
 * steps goes to the error handler and gives false. PolohaOkna decides whether a stored main-window
 * frame can be reused on the current screens. If not, it falls back to the default position and,
 * for a bad size, the default size.
 */
#include "program_settings.h"

#include "utilities/application.h"
#include "utilities/inifile.h"

#include <algorithm>
#include <limits>

namespace {
const QString SekceUzivatel = QStringLiteral("Uzivatel");
const QString SekceNastaveni = QStringLiteral("Nastaveni");
} // namespace

// The order here is the order the keys are read and written. The twelve entries cover every member
// of TUzivatel once.
const TextMember UzivatelKeys[12] = {
    {"Nazev", &TUzivatel::Nazev},       {"UliceCislo", &TUzivatel::UliceCislo},
    {"Mesto", &TUzivatel::Mesto},       {"PSC", &TUzivatel::PSC},
    {"Stat", &TUzivatel::Stat},         {"ICO", &TUzivatel::ICO},
    {"Osoba", &TUzivatel::Osoba},       {"Tel", &TUzivatel::Tel},
    {"Email", &TUzivatel::Email},       {"WWW", &TUzivatel::WWW},
    {"Rezerva1", &TUzivatel::Rezerva1}, {"Rezerva2", &TUzivatel::Rezerva2},
};

// The owner's table differs from the user's only in its last two entries, Poznamka1 and Poznamka2,
// in place of WWW and the two reserves.
const OwnerMember MajitelKeys[11] = {
    {"Nazev", &TMajitel::Nazev},         {"UliceCislo", &TMajitel::UliceCislo},
    {"Mesto", &TMajitel::Mesto},         {"PSC", &TMajitel::PSC},
    {"Stat", &TMajitel::Stat},           {"ICO", &TMajitel::ICO},
    {"Osoba", &TMajitel::Osoba},         {"Tel", &TMajitel::Tel},
    {"Email", &TMajitel::Email},         {"Poznamka1", &TMajitel::Poznamka1},
    {"Poznamka2", &TMajitel::Poznamka2},
};

void ReadUzivatel(const IniFile &ini, TUzivatel &u)
{
    for (const TextMember &m : UzivatelKeys)
        u.*m.member = ini.readString(SekceUzivatel, QLatin1String(m.key));
}

void WriteUzivatel(IniFile &ini, const TUzivatel &u)
{
    for (const TextMember &m : UzivatelKeys)
        ini.writeString(SekceUzivatel, QLatin1String(m.key), u.*m.member);
}

void ReadNastavProgramu(const IniFile &ini, TNastavProgramu &n)
{
    // A default-constructed record supplies the fallbacks: "Revize", 0, "Czech" and false. The
    // technician and the two instruments pass none.
    const TNastavProgramu d;
    n.VychoziTypUkonu
        = ini.readString(SekceNastaveni, QStringLiteral("VychoziTypUkonu"), d.VychoziTypUkonu);
    n.VychoziDatum
        = ini.readInteger(SekceNastaveni, QStringLiteral("VychoziDatum"), d.VychoziDatum);
    n.VychoziRevTechnik = ini.readString(SekceNastaveni, QStringLiteral("VychoziRevTechnik"));
    n.VychoziMerPristroj1 = ini.readString(SekceNastaveni, QStringLiteral("VychoziMerPristroj1"));
    n.VychoziMerPristroj2 = ini.readString(SekceNastaveni, QStringLiteral("VychoziMerPristroj2"));
    n.Jazyk = ini.readString(SekceNastaveni, QStringLiteral("Jazyk"), d.Jazyk);
    n.PosledniSoubor
        = ini.readBool(SekceNastaveni, QStringLiteral("PosledniSoubor"), d.PosledniSoubor);
}

void WriteNastavProgramu(IniFile &ini, const TNastavProgramu &n)
{
    ini.writeString(SekceNastaveni, QStringLiteral("VychoziTypUkonu"), n.VychoziTypUkonu);
    ini.writeInteger(SekceNastaveni, QStringLiteral("VychoziDatum"), n.VychoziDatum);
    ini.writeString(SekceNastaveni, QStringLiteral("VychoziRevTechnik"), n.VychoziRevTechnik);
    ini.writeString(SekceNastaveni, QStringLiteral("VychoziMerPristroj1"), n.VychoziMerPristroj1);
    ini.writeString(SekceNastaveni, QStringLiteral("VychoziMerPristroj2"), n.VychoziMerPristroj2);
    ini.writeString(SekceNastaveni, QStringLiteral("Jazyk"), n.Jazyk);
    ini.writeBool(SekceNastaveni, QStringLiteral("PosledniSoubor"), n.PosledniSoubor);
}

bool ZapsatSouborNastaveni(const QString &fileName, const std::function<void(IniFile &)> &write)
{
    // The constructor, the caller's writes and save all sit inside the try, so an IniError from
    // any of them ends in false.
    try {
        IniFile ini(fileName);
        write(ini);
        ini.save();
        return true;
    } catch (const IniError &e) {
        HandleException(e);
        return false;
    }
}

namespace {

// The part of the title bar that must lie on one screen for the window to be dragged back: a
// strip at the frame's top, half the usual bar high and wide enough to grab.
constexpr qint64 TitleBarHeight = 30;
// Together these set the test for a reachable title bar: a strip 100 wide and 15 high (half of 30)
// must lie on one screen.
constexpr qint64 GrabWidth = 100;
constexpr qint64 GrabHeight = TitleBarHeight / 2;

// All sums are done in qint64, so a frame near the int limits cannot overflow while the edges are
// computed.
bool titleBarReachable(QPoint position, QSize size, const QList<QRect> &screens)
{
    const qint64 left = position.x();
    const qint64 right = left + size.width();
    const qint64 top = position.y();
    // A frame lower than 30 gives a shorter strip, and the wanted width and height shrink with it.
    const qint64 bottom = top + std::min<qint64>(TitleBarHeight, size.height());
    const qint64 wantedWidth = std::min<qint64>(GrabWidth, size.width());
    const qint64 wantedHeight = std::min<qint64>(GrabHeight, bottom - top);
    return std::any_of(screens.begin(), screens.end(), [&](const QRect &s) {
        // The overlap is negative when the strip and the screen do not meet. For example, a frame
        // at x = 1850, 800 wide, on a 1920-wide screen overlaps by 70 < 100, so it fails. At x =
        // −90 it overlaps by 710 and passes.
        const qint64 width
            = std::min<qint64>(right, qint64(s.x()) + s.width()) - std::max<qint64>(left, s.x());
        const qint64 height
            = std::min<qint64>(bottom, qint64(s.y()) + s.height()) - std::max<qint64>(top, s.y());
        return width >= wantedWidth && height >= wantedHeight;
    });
}

} // namespace

QRect PolohaOkna(QPoint stored, QSize size, QPoint defaultPosition, QSize defaultSize,
                 const QList<QRect> &screens)
{
    // The bounding rectangle of all screens, so a size fitting across two monitors side by side is
    // still accepted.
    QRect all;
    for (const QRect &s : screens)
        all |= s;
    // Expanding by the default size keeps the default size from ever being rejected as too large.
    const QSize largest = all.size().expandedTo(defaultSize);
    if (size.width() <= 0 || size.height() <= 0
        || (!screens.isEmpty()
            && (size.width() > largest.width() || size.height() > largest.height())))
        size = defaultSize;

    constexpr qint64 intMax = std::numeric_limits<int>::max();
    // If an edge would pass INT_MAX, QRect could not hold it, so the stored position is replaced
    // before the screens are even consulted.
    const bool fits = qint64(stored.x()) + size.width() <= intMax
        && qint64(stored.y()) + size.height() <= intMax;
    if (!fits || (!screens.isEmpty() && !titleBarReachable(stored, size, screens)))
        stored = defaultPosition;
    return QRect(stored, size);
}
