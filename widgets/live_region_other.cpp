// Where Qt's accessibility speaks the announcer itself, the live region has nothing to add.
#include "widgets/live_region.h"

namespace widgets {

struct TLiveRegion::Native {};

TLiveRegion::TLiveRegion(QWidget* area) : area_(area) {}
TLiveRegion::~TLiveRegion() = default;
void TLiveRegion::Follow() {}
void TLiveRegion::Say(const QString& /*text*/, Politeness /*politeness*/) {}
void TLiveRegion::Withdraw() {}

}  // namespace widgets
