// Where ombrix-render and ombrix-host may write: checks made before any work, so that a run
// that would replace the input, a folder, a device, a read-only file or a file that is not a
// picture with its own output says so in one line and changes nothing on disk.
#pragma once

#include <string>
#include <vector>

namespace kit::render
{

// The file a path writes to: symbolic links of its last component followed (a relative target
// read from the link's folder), up to a depth of 40; the path itself when it is no link.
[[nodiscard]] std::string FollowLinks(const std::string& path);

// Whether a and b lead to one existing file (the same device and inode: through any path,
// symbolic or hard link). "-" is whatever standard input reads.
[[nodiscard]] bool SameFile(const std::string& a, const std::string& b);

// Whether a new file may take the place of path (after its links): false with a reason when
// path is a folder, exists but is no regular file, or is read-only. A path that does not exist
// passes; its folder is tried when the file is made.
[[nodiscard]] bool CheckReplaceable(const std::string& path, std::string& error);

// OUTPUT for INPUT: false with a reason when OUTPUT is INPUT, or cannot be replaced.
[[nodiscard]] bool CheckOutputPath(const std::string& input, const std::string& output, std::string& error);

// A batch's output where --overwrite is not given: false with a reason when anything is at path
// already, a file from an earlier run or a link.
[[nodiscard]] bool CheckNothingThere(const std::string& path, std::string& error);

// The --snapshot picture: it ends in .png, is neither INPUT nor OUTPUT, and any file already
// there is a replaceable PNG picture. input is empty for the demo.
[[nodiscard]] bool CheckSnapshotPath(const std::string& snapshot, const std::string& input, const std::string& output,
                                     std::string& error);

// The output in folder for input, with -o: the input's file name, its extension kept when it
// names a format that holds bits-bit samples, else .wav.
[[nodiscard]] std::string OutputInFolder(const std::string& folder, const std::string& input, int bits);

// The outputs of a batch: false with a reason when the folder is missing, two inputs would
// write one output, an output would replace any of the inputs, or, to be replaced (overwrite),
// cannot be. Without overwrite an output already there is refused at its turn.
[[nodiscard]] bool CheckBatchOutputs(const std::string& folder, const std::vector<std::string>& inputs,
                                     const std::vector<std::string>& outputs, bool overwrite, std::string& error);

} // namespace kit::render
