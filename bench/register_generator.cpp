/*
 * Fills a newly created database with a reproducible synthetic register of appliances and their
 * measurements for benchmarks. generateRegister creates the schema, opens a record_store
 * connection and writes every row inside one transaction. One seeded Random drives every choice,
 * so the same seed and counts give the same file. Binder fills one prepared statement's
 * placeholders in order, and each insert function binds one value per column, steps, then resets
 * for the next row. All appliances (ids 1..N) are written first, then the measurements, campaign
 * by campaign.
 */
#include "register_generator.h"

#include <record_store/db_model.h>
#include <record_store/sqlite_db.h>

#include <QDate>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

using record_store::DatabaseError;
using record_store::Statement;

namespace bench {

namespace {

// Fixed text pools that pick draws from uniformly.
constexpr std::array names {
    "Vrtačka",
    "Příklepová vrtačka",
    "Úhlová bruska",
    "Rychlovarná konvice",
    "Prodlužovací přívod",
    "Mikrovlnná trouba",
    "Lednice",
    "Monitor",
    "Počítač",
    "Tiskárna",
    "Kávovar",
    "Vysavač",
    "Ventilátor",
    "Přímočará pila",
    "Pájka",
    "Nabíječka",
    "Přímotop",
    "Varná deska",
    "Kopírka",
    "Skartovačka",
    "Rádio",
    "Stolní lampa",
    "Fén",
    "Žehlička",
    "Elektrický hoblík",
    "Kompresor",
    "Svářečka",
    "Horkovzdušná pistole",
    "Aku šroubovák",
    "Rozbočovač",
};
constexpr std::array makers {
    "Elektrosvit", "Voltas",   "Jiskra", "Kovoelektro", "Domácí technika",
    "Dílna Plus",  "Moravolt", "Proud",  "Hromex",      "Lumen CZ",
};
constexpr std::array buildings {
    "Hlavní budova",  "Sklad A", "Sklad B", "Dílny",
    "Administrativa", "Hala 1",  "Hala 2",  "Vrátnice",
};
constexpr std::array rooms {
    "kancelář", "dílna", "kuchyňka", "sklad", "serverovna", "zasedačka", "chodba", "laboratoř",
};
constexpr std::array people {
    "Jan Novák",       "Petr Svoboda",   "Marie Dvořáková", "Jiří Černý",
    "Eva Procházková", "Tomáš Kučera",   "Lucie Veselá",    "Pavel Horák",
    "Jana Němcová",    "Martin Pokorný", "Zdeněk Marek",    "Hana Pospíšilová",
};
// Composed as the program's defaults dialog composes them: "name, role, certificate" and
// "type, serial number, calibration sheet".
constexpr std::array technicians {"Ing. Karel Malý, RT, TIČR č. 1234/2020",
                                  "Josef Král, RT, TIČR č. 0877/2018",
                                  "Miroslav Beneš, OZ, TIČR č. 2291/2022"};
constexpr std::array instruments {"PU 190, 11873, KL-2026/15", "RP-3000, 20419, KL-2025/88",
                                  "MI-500, 5521, KL-2026/03"};
constexpr std::array groups {"A", "B", "C", "D", "E", "B1", "B2", "B3", "B4"};
constexpr std::array classes {"I.", "II.", "III."};
constexpr std::array notes {
    "Poškozená izolace přívodu, vyměněna vidlice.",
    "Chybí štítek, údaje doplněny z dokladu.",
    "Spotřebič vyřazen z provozu.",
    "Přívod opraven.",
};

// A new distribution is built on every call, so the output depends only on the seed and the order
// of calls. Reordering or adding a call in the insert functions changes every row that follows for
// the same seed.
class Random
{
public:
    explicit Random(unsigned seed) : m_engine(seed) { }
    int between(int low, int high) { return std::uniform_int_distribution(low, high)(m_engine); }
    double real(double low, double high)
    {
        return std::uniform_real_distribution(low, high)(m_engine);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_engine); }
    // Needs a non-empty array, because between is inclusive at both ends and uses size - 1 as the
    // upper bound.
    template<typename A> const char *pick(const A &items)
    {
        return items[std::size_t(between(0, int(items.size()) - 1))];
    }

private:
    std::mt19937 m_engine;
};

// Binds by position, counting from 1; texts are copied by SQLite.
class Binder
{
public:
    // Each call advances to the next parameter, so the order of calls must match the column list
    // of the INSERT. A fresh Binder is made for each row, so numbering restarts at 1.
    explicit Binder(Statement &statement) : m_stmt(statement.handle()) { }
    Binder &text(const char *value)
    {
        // SQLITE_TRANSIENT lets SQLite keep its own copy, so temporaries from format may die
        // before step.
        sqlite3_bind_text(m_stmt, m_next++, value, -1, SQLITE_TRANSIENT);
        return *this;
    }
    Binder &text(const std::string &value) { return text(value.c_str()); }
    Binder &integer(qint64 value)
    {
        sqlite3_bind_int64(m_stmt, m_next++, value);
        return *this;
    }
    Binder &real(double value)
    {
        sqlite3_bind_double(m_stmt, m_next++, value);
        return *this;
    }
    Binder &null()
    {
        sqlite3_bind_null(m_stmt, m_next++);
        return *this;
    }

private:
    sqlite3_stmt *m_stmt;
    int m_next = 1;
};

std::string format(const char *pattern, auto... args)
{
    char buffer[96];
    // Output longer than 95 characters is cut off by snprintf.
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

// Rounded as a technician writes a measured value.
double rounded(double value, double step)
{
    // rounded(3.27, 0.1): 3.27 / 0.1 is 32.7, which rounds to 33, then times 0.1 gives 3.3 (up to
    // floating-point error).
    return std::round(value / step) * step;
}

void insertAppliance(Statement &insert, Random &random, int id,
                     std::vector<std::string> &usedNumbers)
{
    Binder b(insert);
    b.integer(id);
    // 30% of names get a numeric suffix, e.g. "Monitor 4".
    b.text(random.chance(0.3) ? format("%s %d", random.pick(names), random.between(2, 9))
                              : std::string(random.pick(names)));
    b.text(format("%c%c %d-%d", 'A' + random.between(0, 25), 'A' + random.between(0, 25),
                  random.between(10, 990), random.between(1, 9)));
    b.text(random.pick(makers));
    random.chance(0.5) ? b.null() : b.text(format("%010X", random.between(0, 0x7fffffff)));
    random.chance(0.4) ? b.null() : b.text(format("859%010d", random.between(0, 999999999)));
    // Inventory numbers: mostly unique, some missing, some given twice by mistake.
    if (random.chance(0.1)) {
        b.null();
    } else if (!usedNumbers.empty() && random.chance(0.02)) {
        // Reuses a number already issued to an earlier row, which makes a duplicate. The emptiness
        // check keeps between from getting the range 0..-1.
        b.text(usedNumbers[std::size_t(random.between(0, int(usedNumbers.size()) - 1))]);
    } else {
        // Only newly issued numbers are recorded. They derive from the id, e.g. id 42 gives
        // "INV-000042", so they are unique.
        usedNumbers.push_back(format("INV-%06d", id));
        b.text(usedNumbers.back());
    }
    random.chance(0.2)
        ? b.null()
        : b.text(format("SN%08d%c", random.between(0, 99999999), 'A' + random.between(0, 25)));
    b.text(random.pick(buildings));
    // The room number is hundreds 1–3 plus 1–30, giving 101..330, e.g. "sklad 215".
    b.text(format("%s %d", random.pick(rooms), random.between(1, 3) * 100 + random.between(1, 30)));
    b.text(random.pick(people));
    b.integer(random.between(1990, 2025));
    // A low-voltage appliance gets 24 V here and class "III." below. Otherwise 10% get 400 V and
    // the rest get 230 V.
    const bool lowVoltage = random.chance(0.1);
    b.integer(lowVoltage ? 24 : (random.chance(0.1) ? 400 : 230));
    b.real(rounded(random.real(0.1, 16.0), 0.1));
    b.integer(random.between(5, 3000));
    random.chance(0.3) ? b.null() : b.real(rounded(random.real(0.5, 50.0), 0.5));
    b.text(random.pick(groups));
    b.text(lowVoltage ? "III." : random.pick(classes));
    b.integer(random.between(1, 2));
    random.chance(0.2) ? b.null() : b.integer(random.between(1, 4));
    random.chance(0.95) ? b.null() : b.text(random.pick(notes));
    insert.step();
    insert.reset();
}

void insertMeasurement(Statement &insert, Random &random, int applianceId, const QDate &date)
{
    const bool inspection = random.chance(0.7);
    // The pass/fail outcome is used twice, for Prohlidka and CelkoveHodnoceni, and a failure also
    // gets a remark.
    const bool passes = random.chance(0.93);
    Binder b(insert);
    b.integer(applianceId);
    b.text(inspection ? "Revize" : "Zkouska");
    b.integer(passes ? 1 : 0);
    passes ? b.null() : b.text("Poškozený kryt.");
    b.integer(random.between(2, 500));
    random.chance(0.3) ? b.null() : b.real(rounded(random.real(0.02, 0.5), 0.01));
    random.chance(0.5) ? b.null() : b.real(rounded(random.real(0.0, 0.5), 0.01));
    random.chance(0.5) ? b.null() : b.real(rounded(random.real(0.0, 3.5), 0.01));
    random.chance(0.5) ? b.null() : b.real(rounded(random.real(0.0, 3.5), 0.01));
    b.text(date.toString(Qt::ISODate).toStdString());
    // The next date is 24 months after an inspection ("Revize") and 12 months otherwise.
    b.text(date.addMonths(inspection ? 24 : 12).toString(Qt::ISODate).toStdString());
    b.integer(1);
    b.null();
    b.text(random.pick(technicians));
    b.text(random.pick(instruments));
    // A second instrument appears in about 30% of rows.
    random.chance(0.7) ? b.null() : b.text(random.pick(instruments));
    b.integer(passes ? 1 : 0);
    insert.step();
    insert.reset();
}

} // namespace

void generateRegister(const QString &fileName, int appliances, int measurementsPerAppliance,
                      unsigned seed)
{
    // The schema comes from TDBModel. main has already refused an existing file.
    if (!TDBModel::CreateDatabase(fileName, TDBModel::CurrentVersionStamp))
        throw DatabaseError(QStringLiteral("Soubor %1 nelze založit.").arg(fileName));
    record_store::Connection db;
    db.open(fileName);
    // Every row is committed together by the COMMIT at the end.
    db.exec(QStringLiteral("BEGIN"));
    Random random(seed);
    {
        // The scope destroys each Statement before the next prepare and before COMMIT.
        Statement insert = db.prepare(QStringLiteral(
            "INSERT INTO spotrebice (Id, Nazev, Typ, Vyrobce, KodRFID, CarovyKod, "
            "InventarniCislo, VyrobniCislo, Budova, Mistnost, HmotnaOdpoved, RokVyroby, "
            "JmenNapeti, JmenProud, JmenPrikon, DelkaSitPrivodu, SkupPouz, TridaOchrany, "
            "TypNepripevSpotreb, Sestava, Poznamka) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Shared across all appliance rows so that duplicates can point back to any earlier row.
        std::vector<std::string> usedNumbers;
        for (int id = 1; id <= appliances; ++id)
            insertAppliance(insert, random, id, usedNumbers);
    }
    {
        // Inspections go campaign by campaign, so one appliance's rows lie far apart.
        Statement insert = db.prepare(QStringLiteral(
            "INSERT INTO mereni (Spotrebic_id, TypUkonu, Prohlidka, PznKProhlidce, IzOdpor, "
            "OdporOchrVodice, DotykProud, RozdilProud, NahradUnikProud, Datum, DatumPristi, "
            "ZkouskaChodu, PznZkouskaChodu, RevTechnik, MerPristroj, MerPristroj2, "
            "CelkoveHodnoceni) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QDate first(2016, 1, 1);
        // daysTo from 2016-01-01 to 2025-12-31 is 3652 days, since three leap years fall in the
        // range.
        const int span = int(first.daysTo(QDate(2025, 12, 31)));
        for (int campaign = 0; campaign < measurementsPerAppliance; ++campaign) {
            // With 4 campaigns, campaign 0 draws days 0..913 and campaign 1 draws 913..1826. Edges
            // are shared, because between is inclusive. max(1, …) guards the division, though the
            // loop never runs when the count is 0.
            const int from = span * campaign / std::max(1, measurementsPerAppliance);
            const int to = span * (campaign + 1) / std::max(1, measurementsPerAppliance);
            // Every campaign visits all appliances in id order, so with N appliances one
            // appliance's measurements lie N rows apart.
            for (int id = 1; id <= appliances; ++id)
                insertMeasurement(insert, random, id, first.addDays(random.between(from, to)));
        }
    }
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace bench
