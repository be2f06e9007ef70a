/*
 * Checks made before any output is written: each check returns a bool and, on refusal, puts a
 * one-line reason in error without touching the disk. Whether two paths are one file is judged by
 * device and inode through stat, which follows every link. FollowLinks resolves only the last
 * component's chain, so a link to a file not yet made still compares by the name it leads to.
 * CheckOutputPath, CheckSnapshotPath and CheckBatchOutputs are built from SameFile, FollowLinks
 * and CheckReplaceable.
 */
#include "tools/render/output_paths.h"

#include "tools/render/grid_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit::render
{

namespace
{

namespace fs = std::filesystem;

// The file's status after its links; false when there is none.
bool StatusOf(const std::string& path, struct stat& status)
{
  // fstat of standard input reaches the file it was redirected from, so "-" fed from OUTPUT is
  // caught.
  if (path == "-") return ::fstat(STDIN_FILENO, &status) == 0;
  return ::stat(path.c_str(), &status) == 0;
}

bool EndsWithPng(const std::string& path)
{
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  // Only ASCII A to Z is lowered, so "take.PNG" passes; a path under four characters never does.
  std::transform(end.begin(), end.end(), end.begin(), [](char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return end == ".png";
}

bool IsPngPicture(const std::string& path)
{
  constexpr std::array<unsigned char, 8> kSignature { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
  std::array<unsigned char, 8> start {};
  FILE* file = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened, or is shorter than eight bytes, is no picture.
  if (!file) return false;
  const std::size_t read = std::fread(start.data(), 1, start.size(), file);
  std::fclose(file);
  return read == start.size() && start == kSignature;
}

} // namespace

std::string FollowLinks(const std::string& path)
{
  fs::path current = path;
  // Forty hops stop a loop of links; at that depth, or at a link that cannot be read, the path
  // reached so far is returned. A relative target is read from the link's folder: "out/a.wav"
  // pointing to "b.wav" gives "out/b.wav".
  for (int depth = 0; depth < 40; ++depth)
  {
    std::error_code code;
    if (!fs::is_symlink(fs::symlink_status(current, code))) break;
    const fs::path target = fs::read_symlink(current, code);
    if (code) break;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return current.string();
}

bool SameFile(const std::string& a, const std::string& b)
{
  struct stat first
  {
  };
  struct stat second
  {
  };
  // A file that does not exist is the same as nothing, even when the two strings are equal.
  return StatusOf(a, first) && StatusOf(b, second) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool CheckReplaceable(const std::string& path, std::string& error)
{
  const std::string target = FollowLinks(path);
  struct stat status
  {
  };
  // Nothing there after the links, or a dangling link: passes.
  if (::stat(target.c_str(), &status) != 0) return true;
  if (S_ISDIR(status.st_mode))
    error = path + " is a folder, not a file";
  else if (!S_ISREG(status.st_mode))
    error = path + " is not a regular file; it is not replaced";
  // Permissions do not stop the superuser: a file nobody may write counts as read-only too.
  else if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
    error = path + " is read-only; it is not replaced";
  return error.empty();
}

bool CheckOutputPath(const std::string& input, const std::string& output, std::string& error)
{
  // An empty input, as for the demo, skips the comparison.
  if (!input.empty() && SameFile(input, output))
  {
    error = "OUTPUT " + output + " is the INPUT file; give another OUTPUT";
    return false;
  }
  return CheckReplaceable(output, error);
}

bool CheckNothingThere(const std::string& path, std::string& error)
{
  struct stat status
  {
  };
  if (::lstat(path.c_str(), &status) != 0) return true;
  error = path + " is already there; it is not replaced (--overwrite replaces it)";
  return false;
}

bool CheckSnapshotPath(const std::string& snapshot, const std::string& input, const std::string& output,
                       std::string& error)
{
  if (!EndsWithPng(snapshot))
    error = "the snapshot " + snapshot + " must end in .png";
  else if (!input.empty() && SameFile(snapshot, input))
    error = "the snapshot " + snapshot + " is the INPUT file";
  else if (SameFile(snapshot, output) || FollowLinks(snapshot) == FollowLinks(output))
    error = "the snapshot " + snapshot + " is the OUTPUT file";
  else if (!CheckReplaceable(snapshot, error))
    error = "the snapshot " + error;
  else if (::access(snapshot.c_str(), F_OK) == 0 && !IsPngPicture(FollowLinks(snapshot)))
    error = "the snapshot " + snapshot + " exists and is not a PNG picture; it is not replaced";
  return error.empty();
}

std::string OutputInFolder(const std::string& folder, const std::string& input, int bits)
{
  const fs::path name = fs::path(input).filename();
  std::string ignored;
  const fs::path kept = fs::path(folder) / name;
  // The format's reason is dropped: "a/b.flac" in "out" stays "out/b.flac" when accepted, else
  // becomes "out/b.wav".
  if (CheckOutputFormat(kept.string(), bits, ignored)) return kept.string();
  return (fs::path(folder) / name.stem()).string() + ".wav";
}

bool CheckBatchOutputs(const std::string& folder, const std::vector<std::string>& inputs,
                       const std::vector<std::string>& outputs, bool overwrite, std::string& error)
{
  std::error_code code;
  if (!fs::is_directory(folder, code))
  {
    error = "the output folder " + folder + (fs::exists(folder, code) ? " is a file, not a folder" : " is not there");
    return false;
  }
  for (std::size_t i = 0; i < outputs.size(); ++i)
  {
    // Each earlier output is compared once; the message names both inputs.
    for (std::size_t j = 0; j < i; ++j)
      if (FollowLinks(outputs[j]) == FollowLinks(outputs[i]) || SameFile(outputs[j], outputs[i]))
      {
        error = inputs[j] + " and " + inputs[i] + " would both be written to " + outputs[i];
        return false;
      }
    // Every output is compared with every input, not only its own.
    for (const std::string& input : inputs)
      if (SameFile(input, outputs[i]))
      {
        error =
            "the output " + outputs[i] + " for " + inputs[i] + " is the INPUT file " + input + "; give another folder";
        return false;
      }
    // Without overwrite, an output already there is left for CheckNothingThere later.
    if (overwrite && !CheckReplaceable(outputs[i], error)) return false;
  }
  return true;
}

} // namespace kit::render
