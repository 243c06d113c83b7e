/*
 * Turns tour statuses into text and back; both functions must spell each word alike.
 */
#include "services/tours/storage.h"

namespace orivex::tours {

const char* statusText(TourStatus status) {
  switch (status) {
    case TourStatus::Live: return "live";
    case TourStatus::Offline: return "offline";
    case TourStatus::Removed: return "removed";
    case TourStatus::Unpublished: break;
  }
  return "unpublished";
}

TourStatus statusFrom(std::string_view text) {
  if (text == "live") return TourStatus::Live;
  if (text == "offline") return TourStatus::Offline;
  if (text == "removed") return TourStatus::Removed;
  // Besides "unpublished", unknown, empty or differently cased text ends here: "Live" gives
  // Unpublished, with no error.
  return TourStatus::Unpublished;
}

}  // namespace orivex::tours
