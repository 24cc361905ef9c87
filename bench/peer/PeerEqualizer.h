#pragma once

// Loading the peer equalizer and giving it the benchmark's bands (PeerBandSettings.h).

#include "CBenchVSTHost.h"
#include "PeerBandSettings.h"

#include <string>

inline const char* const kPeerFolder = "/usr/lib/vst/lsp-plugins/";

// The stereo library with room for that many bands.
inline std::string peerLibrary(int bands)
{
    return std::string(kPeerFolder) + (bands <= 16 ? "para-equalizer-x16-stereo.so" : "para-equalizer-x32-stereo.so");
}

// Sets the peer's bands as bells in IIR mode; the error names the first setting it refused.
inline bool setPeerBands(CBenchVSTHost& host, int bands, std::string& error)
{
    if (!host.setParamChoice("mode", "IIR") || !host.setParamChoice("fft", "Off")) {
        error = "mode or fft";
        return false;
    }
    for (int band = 0; band < bands; ++band) {
        const PeerBandSetting setting = peerBandSetting(band, bands);
        const std::string n = std::to_string(band);
        if (!host.setParamChoice("ft_" + n, "Bell") || !host.setParamNumber("f_" + n, setting.frequency) ||
            !host.setParamNumber("g_" + n, setting.gainDb) || !host.setParamNumber("q_" + n, setting.quality())) {
            error = "band " + n;
            return false;
        }
    }
    return true;
}
