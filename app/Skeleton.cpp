#include "app/Skeleton.h"

namespace app {

QString SkeletonText() { return {}; }

void WriteSkeleton(platform::ITextControl&) {}

} // namespace app
