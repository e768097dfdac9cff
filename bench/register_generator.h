#pragma once

#include <QString>

namespace bench {

// Creates a new register at `fileName` and fills it, in one transaction, with `appliances`
// appliances and `measurementsPerAppliance` measurements of each, dated over ten years. The
// same seed gives the same file. Throws record_store::DatabaseError on failure.
void generateRegister(const QString &fileName, int appliances, int measurementsPerAppliance,
                      unsigned seed = 1);

} // namespace bench
