#pragma once

// The 27 report variables a print job hands the report module, with plausible values (a quote,
// Czech letters), for the tools that run jobs without the main window.

#include "record_store/report_runner.h"

#include <QString>
#include <utility>

namespace bench {

inline QString literal(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''"))
        + QLatin1Char('\'');
}

// Plausible values for the 27 variables, with a quote and Czech letters.
inline TReportVariables sampleVariables(const QString &language)
{
    const std::pair<const char *, const char *> values[] = {
        {"Uziv_Nazev", "Elektro Novák s.r.o."},
        {"Uziv_UliceCislo", "Dlouhá 12"},
        {"Uziv_Mesto", "Český Brod"},
        {"Uziv_PSC", "282 01"},
        {"Uziv_Stat", "Česká republika"},
        {"Uziv_ICO", "12345678"},
        {"Uziv_Osoba", "Ing. Jan Novák"},
        {"Uziv_Tel", "+420 601 234 567"},
        {"Uziv_Email", "novak@example.cz"},
        {"Uziv_WWW", "www.example.cz"},
        {"Uziv_Rezerva1", "Osvědčení č. 1234/2020"},
        {"Uziv_Rezerva2", ""},
        {"Maj_Nazev", "Strojírny O'Brien a.s."},
        {"Maj_UliceCislo", "Průmyslová 1"},
        {"Maj_Mesto", "Kolín"},
        {"Maj_PSC", "280 02"},
        {"Maj_Stat", "Česká republika"},
        {"Maj_ICO", "87654321"},
        {"Maj_Osoba", "Petr Dvořák"},
        {"Maj_Tel", "+420 321 000 111"},
        {"Maj_Email", "udrzba@example.cz"},
        {"Maj_Poznamka1", "Provoz dílny"},
        {"Maj_Poznamka2", ""},
        {"Nastav_Jazyk", ""},
        {"Nastav_VychoziRevTechnik", "Ing. Jan Novák, RT, TIČR č. 1234/2020"},
        {"Nastav_VychoziMerPristroj1", "PU 190, 11873, KL-2026/15"},
        {"Nastav_VychoziMerPristroj2", "MI-500, 5521, KL-2026/03"},
    };
    TReportVariables vars;
    for (const auto &[name, value] : values) {
        const QString text = QLatin1String(name) == QLatin1String("Nastav_Jazyk")
            ? language
            : QString::fromUtf8(value);
        vars.Add(QLatin1String(name), literal(text));
    }
    return vars;
}

} // namespace bench
