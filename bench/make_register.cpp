/*
 * Checks the arguments FILE, APPLIANCES, MEASUREMENTS_PER_APPLIANCE and an optional SEED (default
 * 1), refuses to touch an existing FILE, then builds a synthetic register with generateRegister,
 * reporting a DatabaseError with exit code 1.
 */
#include "register_generator.h"

#include <record_store/database_error.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

// make_register FILE APPLIANCES MEASUREMENTS_PER_APPLIANCE [SEED]
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = args.size() == 4 || args.size() == 5;
    // Each parse runs only while ok still holds, so the first bad number stops the rest. Any
    // failure, or a negative count, leads to the usage text and exit code 2.
    const int appliances = ok ? args[2].toInt(&ok) : 0;
    const int measurements = ok ? args[3].toInt(&ok) : 0;
    const unsigned seed = ok && args.size() == 5 ? args[4].toUInt(&ok) : 1;
    if (!ok || appliances < 0 || measurements < 0) {
        std::fprintf(stderr,
                     "usage: make_register FILE APPLIANCES MEASUREMENTS_PER_APPLIANCE "
                     "[SEED]\n");
        return 2;
    }
    if (QFile::exists(args[1])) {
        std::fprintf(stderr, "make_register: %s already exists\n", qPrintable(args[1]));
        return 1;
    }
    try {
        bench::generateRegister(args[1], appliances, measurements, seed);
    } catch (const record_store::DatabaseError &e) {
        std::fprintf(stderr, "make_register: %s\n", e.what());
        return 1;
    }
    return 0;
}
