#pragma once

#include <map>
#include <string>
#include <vector>

namespace zul {

// What an image set's set.txt says beside its SVG, one statement a line
// (# starts a comment):
//   range <name> <first> <last>    a named range; "" is the empty name
//   margin <image> <pixels>        coded beyond the box on every side (shadows)
//   origin <image> <x> <y>         the picture's origin, from the box's top-left
//   strip <first> <last> from <degrees> to <degrees> [rotate <slot>] [sweep <slot>] [origin <degrees>]
//                                  images first+1 .. last repeat image first's
//                                  layers; frame k turns the rotate slot's
//                                  layer to from + (to - from) k / (last - first)
//                                  degrees clockwise about the box's centre and
//                                  shows the sweep slot's layer only between
//                                  the origin (from when not given) and that angle
//   frame <first>                  images first .. first + 7 are the pieces of a
//                                  nine-piece frame (bottom, left, right, top
//                                  edges; bottom-left, bottom-right, top-left,
//                                  top-right corners); the sheets put them together
//   text <colour> [<colour> ...]   the sheets write a caption on the frames in
//                                  these colours, one per row like the tints
//   tint <slot> <colour> [<colour> ...]
//                                  the palette colours the contact sheets draw
//                                  the slot in, one row per colour (view states)
// Numbers are pixels at scale 1.0.
struct CImageSetManifest {
    struct Range {
        int first = 0;
        int last = 0;
    };
    struct Origin {
        double x = 0.0;
        double y = 0.0;
    };
    struct Strip {
        int first = 0;
        int last = 0;
        double from = 0.0;
        double to = 0.0;
        int rotateSlot = -1;
        int sweepSlot = -1;
        double sweepOrigin = 0.0;
        bool hasSweepOrigin = false;
    };

    // False with the file, line and reason on a statement it cannot read.
    bool read(const std::string& path, std::string& message);
    // The strip that image number belongs to, or null.
    const Strip* stripOf(int number) const;

    std::map<std::string, Range> ranges;
    std::map<int, double> margins;
    std::map<int, Origin> origins;
    std::vector<Strip> strips;
    std::vector<int> frames;
    std::vector<std::string> texts;
    std::map<int, std::vector<std::string>> tints;
};

} // namespace zul
