#include "document.h"

namespace report {

int Document::styleIndex(const Style &style)
{
    // A template has a few dozen looks; a linear search beats hashing colours and fonts.
    for (int i = int(m_styles.size()) - 1; i >= 0; --i) {
        if (m_styles[i] == style)
            return i;
    }
    m_styles.append(style);
    return int(m_styles.size()) - 1;
}

} // namespace report
