#pragma once
// The page's own style and script, inline in every page (their digests are the page's
// Content-Security-Policy, so they must stay byte for byte what the page carries).

#include <string_view>

namespace sonavex {

// The list, its header and its search box, all under the class "sonavex": safe inside a page of
// another's, whose colours it inherits.
extern const std::string_view review_page_list_style;
// The rest of index.html: colours for light and dark screens, the page's width and footer.
extern const std::string_view review_page_document_style;
// Search and sort of the list, the controls shown only when it runs.
extern const std::string_view review_page_script;

}  // namespace sonavex
