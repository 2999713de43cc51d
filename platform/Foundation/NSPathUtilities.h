#pragma once
// Path strings as the device's NSString path methods treat them: '/'-separated, no trailing
// slash in results except for "/" itself, runs of slashes collapsed. These work on device paths
// and never touch the file system (except stringByExpandingTildeInPath, which asks for the
// home folder). The free functions take and return std::string.
#include <string>
#include <string_view>
#include <vector>

// "/pics" + "scratch" -> "/pics/scratch"; "" + "a" -> "a"; "/" + "a/" -> "/a".
std::string stringByAppendingPathComponent(std::string_view path, std::string_view component);
// "/pics/movie" + "mov" -> "/pics/movie.mov"; a trailing slash is dropped first. An empty path or
// "/" cannot take an extension and is returned unchanged.
std::string stringByAppendingPathExtension(std::string_view path, std::string_view extension);
// "/pics/scratch.tiff" -> "scratch.tiff"; "/pics/" -> "pics"; "/" -> "/"; "" -> "".
std::string lastPathComponent(std::string_view path);
// "/pics/scratch.tiff" -> "/pics"; "/pics/" -> "/"; "/" -> "/"; "scratch" -> "".
std::string stringByDeletingLastPathComponent(std::string_view path);
// "/pics/scratch.tiff" -> "tiff"; "/pics/" -> ""; a leading dot (".hidden") is not an extension.
std::string pathExtension(std::string_view path);
// "/pics/scratch.tiff" -> "/pics/scratch".
std::string stringByDeletingPathExtension(std::string_view path);
// "~" and "~/…" become the home folder (NSHomeDirectory()); anything else is returned with
// slashes tidied.
std::string stringByExpandingTildeInPath(std::string_view path);
// "/pics/a" -> {"/", "pics", "a"}.
std::vector<std::string> pathComponents(std::string_view path);
