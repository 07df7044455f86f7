#pragma once
// The application delegate's sweep, at launch, of the temporary files that atomic writes left when
// the last process died before their end (a whole one marked ready is kept, the rest removed), and that issue downloads left when it died before
// they ended (named as those are). It looks only into the folders the application writes its files
// in that are there, one at a time and none below them, and takes only the program's own
// temporaries there: it makes no folder and moves nothing aside, nothing else in them is touched,
// and the rest of the home is not walked at all. The platform's writers (the settings, the pictures
// saved, the mails sent, the logs) also sweep their own files when they first write.
//
// The class operations of the delegate, as free functions; for a launch, before anything writes.
#include <cstddef>
#include <string>
#include <vector>

namespace KPLAppDelegateAbandonedFiles {

// The folders the application writes files in: its Caches folder and the folders there of its
// saved states, thumbnails, object caches, team icons and notifications, the photo gallery's cache
// and the issue downloads' folder in the temporary folder, Documents (the ad client's record), and
// the platform's folders of the settings, the pictures saved, the mails sent and the logs of shares
// and analytics; of these, those that are there (or whose Caches or temporary folder is). Makes nothing.
std::vector<std::string> foldersOfTheApplication();
// Ends the abandoned temporary files of each folder: a whole file whose keep was cut short is kept
// (under the next free name of its writer's, where its own is taken), any other removed; answers
// how many were ended.
std::size_t endAbandonedTemporaryFiles();

}  // namespace KPLAppDelegateAbandonedFiles
