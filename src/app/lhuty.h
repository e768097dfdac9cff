#pragma once

#include <QString>
#include <QStringList>

// The built-in interval table: 60 lines "kind-group-class-type=months" (for example
// "Zkouska-B-I-1=3") joined by CR LF, without a line break after the last one; 1082 bytes.
extern const char TextLhut[1083];

// The value of the first line of lhuty ("name=value") whose name equals key without regard to
// letter case; empty when no line has that name.
QString HodnotaLhuty(const QStringList &lhuty, const QString &key);

// The whole number that text holds; throws ConvertError when it holds none (also when empty).
int LhutaNaCislo(const QString &text);

// The inspection interval in months from lhuty for the kind of act ("Revize", "Zkouska"), the
// usage group, the protection class ("I.", "II.", "III."; the points are dropped) and the kind of
// non-fixed appliance (1 or 2). 0 for an empty table, an empty kind, group or class, or type 0.
// Groups "B1" to "B4" take the line of group "B". Throws ConvertError for a key without a line.
int UrcitLhutu(const QStringList &lhuty, const QString &typUkonu, const QString &skupina,
               const QString &trida, int typ);

// The same, from the main window's table `Lhuty` (an empty table while there is no main window).
int UrcitLhutu(const QString &typUkonu, const QString &skupina, const QString &trida, int typ);

// The Czech word for a number of months with its leading space: " měsíc" (0 and 1), " měsíce"
// (2 to 4), " měsíců" (5 to 100); empty below 0 and above 100.
QString SlovoMesic(int cislo);
