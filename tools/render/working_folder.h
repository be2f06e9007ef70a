// The hidden folder an output is made in, beside its target. Its name says whose it is,
// ".ombrix-pending.<pid>.<start>.XXXXXX" (the maker's process id and start time, so that a reused
// id is told apart), and its maker holds a lock on it for as long as it lives, which no kind of
// ending (SIGKILL included) leaves behind. A later run in the same folder can so prove a folder
// abandoned and remove it, and nothing else. Any thread.
#pragma once

#include <string>

namespace kit::render
{

struct WorkingFolder
{
  std::string path; // empty when none could be made
  int lock = -1;    // the open folder whose lock marks it as in use; closed by its maker when done
};

// A new, private working folder in parent, already locked; an empty path on failure, errno set.
// The name's length does not depend on the target's, so a target name of any legal length fits.
[[nodiscard]] WorkingFolder MakeWorkingFolder(const std::string& parent);

// Removes every working folder in parent that this user's runs made and whose maker has ended:
// its lock is free and no process of its id and start time runs. Other entries are left alone.
// Looks at each parent once per process.
void RemoveAbandonedWorkingFolders(const std::string& parent);

} // namespace kit::render
