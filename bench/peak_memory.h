// The peak resident memory of this process, as a measured program reports it to its driver.
#pragma once

namespace vkprobe::bench {

// VmHWM of /proc/self/status in kB; -1 when it cannot be read.
long PeakResidentKb();

}  // namespace vkprobe::bench
