#include "programversion.h"

QString GetProgramVersion()
{
#if defined(LUMETA_VERSION_MAJOR) && defined(LUMETA_VERSION_MINOR) && defined(LUMETA_VERSION_PATCH)
    // "+ 0" reads a component left empty by a shorter project version as 0.
    return QStringLiteral("%1.%2.%3")
        .arg(LUMETA_VERSION_MAJOR + 0)
        .arg(LUMETA_VERSION_MINOR + 0)
        .arg(LUMETA_VERSION_PATCH + 0);
#else
    return {};
#endif
}
