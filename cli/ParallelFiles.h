#pragma once
#include <functional>
#include <string>

namespace vellumor {

// Runs work(i) for i in 0..count-1 on up to `threads` threads, in index order of starting. done(i,
// error) is called once per item, one call at a time, as items finish; error is null on success.
// An exception from work(i) becomes that item's error; the other items go on.
void RunFilesInParallel(int count, int threads, const std::function<void(int)>& work,
                        const std::function<void(int index, const std::string* error)>& done);

}  // namespace vellumor
