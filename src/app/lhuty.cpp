/*
 * Holds the built-in interval table and lookups over a table of "name=value" lines. UrcitLhutu
 * builds a key "kind-group-class-type" and reads its value with HodnotaLhuty. For groups B1 to B4
 * it retries with the bare letter B, then converts with LhutaNaCislo, which throws ConvertError on
 * a non-number. SlovoMesic supplies the month word shown after a number. The second UrcitLhutu
 * overload takes the table from the main window.
 */
#include "lhuty.h"

#include "hlavni_f.h"
#include "utilities/textroutines.h"

#include <QRegularExpression>
#include <string>

// The Revize block repeats the Zkouska block's value for every group, class and type.
constexpr char TextLhut[1083] = "Zkouska-A-I-1=0\r\n"
                                "Zkouska-A-I-2=0\r\n"
                                "Zkouska-A-II-1=0\r\n"
                                "Zkouska-A-II-2=0\r\n"
                                "Zkouska-A-III-1=0\r\n"
                                "Zkouska-A-III-2=0\r\n"
                                "Zkouska-B-I-1=3\r\n"
                                "Zkouska-B-I-2=6\r\n"
                                "Zkouska-B-II-1=6\r\n"
                                "Zkouska-B-II-2=6\r\n"
                                "Zkouska-B-III-1=6\r\n"
                                "Zkouska-B-III-2=6\r\n"
                                "Zkouska-C-I-1=6\r\n"
                                "Zkouska-C-I-2=24\r\n"
                                "Zkouska-C-II-1=12\r\n"
                                "Zkouska-C-II-2=24\r\n"
                                "Zkouska-C-III-1=12\r\n"
                                "Zkouska-C-III-2=24\r\n"
                                "Zkouska-D-I-1=12\r\n"
                                "Zkouska-D-I-2=24\r\n"
                                "Zkouska-D-II-1=12\r\n"
                                "Zkouska-D-II-2=24\r\n"
                                "Zkouska-D-III-1=12\r\n"
                                "Zkouska-D-III-2=24\r\n"
                                "Zkouska-E-I-1=12\r\n"
                                "Zkouska-E-I-2=24\r\n"
                                "Zkouska-E-II-1=12\r\n"
                                "Zkouska-E-II-2=24\r\n"
                                "Zkouska-E-III-1=12\r\n"
                                "Zkouska-E-III-2=24\r\n"
                                "Revize-A-I-1=0\r\n"
                                "Revize-A-I-2=0\r\n"
                                "Revize-A-II-1=0\r\n"
                                "Revize-A-II-2=0\r\n"
                                "Revize-A-III-1=0\r\n"
                                "Revize-A-III-2=0\r\n"
                                "Revize-B-I-1=3\r\n"
                                "Revize-B-I-2=6\r\n"
                                "Revize-B-II-1=6\r\n"
                                "Revize-B-II-2=6\r\n"
                                "Revize-B-III-1=6\r\n"
                                "Revize-B-III-2=6\r\n"
                                "Revize-C-I-1=6\r\n"
                                "Revize-C-I-2=24\r\n"
                                "Revize-C-II-1=12\r\n"
                                "Revize-C-II-2=24\r\n"
                                "Revize-C-III-1=12\r\n"
                                "Revize-C-III-2=24\r\n"
                                "Revize-D-I-1=12\r\n"
                                "Revize-D-I-2=24\r\n"
                                "Revize-D-II-1=12\r\n"
                                "Revize-D-II-2=24\r\n"
                                "Revize-D-III-1=12\r\n"
                                "Revize-D-III-2=24\r\n"
                                "Revize-E-I-1=12\r\n"
                                "Revize-E-I-2=24\r\n"
                                "Revize-E-II-1=12\r\n"
                                "Revize-E-II-2=24\r\n"
                                "Revize-E-III-1=12\r\n"
                                "Revize-E-III-2=24";

// A shorter literal would silently be padded with zeros to the declared size.
static_assert(std::char_traits<char>::length(TextLhut) == 1082);

// Only the part before the first '=' is compared, case-insensitively, and the first matching line
// wins. Lines without '=' are skipped. For key "revize-c-ii-2", the line "Revize-C-II-2=24" gives
// "24". A line "name=" gives an empty value, the same as no line.
QString HodnotaLhuty(const QStringList &lhuty, const QString &key)
{
    for (const QString &line : lhuty) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

int LhutaNaCislo(const QString &text)
{
    bool ok = false;
    // The text is read as decimal only. Empty text, letters, or a number outside int's range leave
    // ok false.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw ConvertError(QStringLiteral("\"") + text
                           + QStringLiteral("\" není platné celé číslo."));
    return value;
}

namespace {

// Example: ("Revize", "C", "II.", 2) gives "Revize-C-II-2". Every point in trida is dropped, not
// only a trailing one.
QString klicLhuty(const QString &typUkonu, const QString &skupina, const QString &trida, int typ)
{
    return typUkonu + QLatin1Char('-') + skupina + QLatin1Char('-')
        + QString(trida).remove(QLatin1Char('.')) + QLatin1Char('-') + QString::number(typ);
}

// The usage groups B1 to B4 of the appliance frame are subdivisions of group B.
bool jePodskupinaB(const QString &skupina)
{
    // Compiled once. It matches "B1" to "B4" in either case of the letter, but not "B", "B5" or
    // "B12".
    static const QRegularExpression podskupina(QStringLiteral("^[Bb][1-4]$"));
    return podskupina.match(skupina).hasMatch();
}

} // namespace

int UrcitLhutu(const QStringList &lhuty, const QString &typUkonu, const QString &skupina,
               const QString &trida, int typ)
{
    // The empty-input checks come before any lookup, so these cases return 0 and never throw.
    if (lhuty.isEmpty())
        return 0;
    if (typUkonu.isEmpty() || skupina.isEmpty() || trida.isEmpty() || typ == 0)
        return 0;
    QString value = HodnotaLhuty(lhuty, klicLhuty(typUkonu, skupina, trida, typ));
    // The fallback runs only when the exact key found nothing. In the built-in table, "B3", "I.",
    // 1 misses "Revize-B3-I-1" and reads "Revize-B-I-1", giving 3.
    if (value.isEmpty() && jePodskupinaB(skupina))
        value = HodnotaLhuty(lhuty, klicLhuty(typUkonu, skupina.left(1), trida, typ));
    // Still empty after the fallback throws ConvertError, as does a value that is not a whole
    // number.
    return LhutaNaCislo(value);
}

int UrcitLhutu(const QString &typUkonu, const QString &skupina, const QString &trida, int typ)
{
    // Falls back to an empty table, and so to 0, while hlavni is null.
    return UrcitLhutu(hlavni ? hlavni->Lhuty : QStringList(), typUkonu, skupina, trida, typ);
}

QString SlovoMesic(int cislo)
{
    // Examples: 1 gives " měsíc", 3 gives " měsíce", 12 gives " měsíců", 101 gives "".
    if (cislo < 0 || cislo > 100)
        return {};
    if (cislo <= 1)
        return QStringLiteral(" měsíc");
    if (cislo <= 4)
        return QStringLiteral(" měsíce");
    return QStringLiteral(" měsíců");
}
