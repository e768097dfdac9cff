/*
 * Gives the version the build embedded as major.minor.patch, or a version that tests pinned in a
 * shared static, which wins while it is non-empty.
 */
#include "programversion.h"

namespace {
QString &pinnedVersion()
{
    static QString version;
    return version;
}
} // namespace

void SetProgramVersionForTests(const QString &version)
{
    pinnedVersion() = version;
}

QString GetProgramVersion()
{
    // An empty pin counts as none, so pinning "" restores the build's version.
    if (!pinnedVersion().isEmpty())
        return pinnedVersion();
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
