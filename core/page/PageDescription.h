// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/PageCharset.h"
#include "page/ExistingHead.h"
#include "safewrite/PageIdentity.h"

#include <QString>

namespace tovrell {

// How the head is written into the chosen page.
enum class PageKind : qint32
{
    Existing = 0, // merged in front of the page's body
    New = 1,      // the page was just made empty; the head becomes its whole content
};

// How far a page is read: its head and its first 1024 bytes alone (step 1, at once for a page of
// any size), or as far as deciding its encoding takes (Done; an undeclared page is read to its
// end).
enum class PageExtent
{
    Head,
    Whole,
};

// Everything the wizard decides about one page, from one reading of it: the encoding its head is
// written in, whether the wizard can read that encoding at all, what its head says and what Apply
// keeps.
struct PageDescription
{
    QString path; // as the user named it
    PageKind kind = PageKind::Existing;
    // Its encoding and byte order mark; `unreadable` for a page in an encoding the wizard cannot
    // read (UTF-16, ISO-2022-JP ...), which is refused whatever its head says. A new page, or one
    // that cannot be read, gets the program's own Windows-1251.
    PageCharset charset;
    // An existing page's part in front of its body, sorted into what the wizard writes itself
    // and what it keeps.
    ExistingHead head;
    // What tells this state of the page from another, when it could be read: Apply writes only
    // over the page as it was read, and step 1 reads again only a page that changed.
    std::optional<PageIdentity> identity;
};

// Reads the page once and describes it. Everything in the description is of one state of the
// page: a page written to while it is read is read again. A page that cannot be read, or that is
// written to all the while, is described as empty: Apply writes nothing over it.
PageDescription describePage(const QString &path, PageKind kind, PageExtent extent);

} // namespace tovrell
