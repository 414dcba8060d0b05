#pragma once
// The file search behind the stage pictures: "title.*", "pre*.jpg" and "world.*" in a scenario
// folder's "image/" folder.
#include <string>
#include <string_view>
#include <vector>

struct StagePicture {
    std::string name;     // CP932, as the scripts would write it
    std::string hostPath; // the file on disk
};

// The files (never folders) of the folder's "image/" whose names match the pattern, in byte order
// of the names. Only "*" stands for something else (any run of characters); ASCII letters match in either
// case. Nothing for an empty folder path or a folder without "image/"; a link that leads out of the folder
// counts as absent.
std::vector<StagePicture> findStagePictures(const std::string& folderHost, std::string_view pattern);

// The pattern test of the search, on whole CP932 characters.
bool matchesNamePattern(std::string_view name, std::string_view pattern);
