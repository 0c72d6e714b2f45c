#pragma once
// Review entry: three screens of questions, the echo of the review, and its confirmation.

namespace sonavex {

void enter_review();

}  // namespace sonavex
