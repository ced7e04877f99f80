/*
 * Encodes a generated sine into a complete Ogg Vorbis file held in memory. Samples pass from the
 * analysis buffer through blocks and packets into one Ogg stream, and finished pages are copied to
 * the result. The three header packets must go in before the audio, and a write of zero samples
 * tells the encoder that the input is over. When the encoder refuses the settings, the result is
 * empty.
 */
#include "support/ogg_fixtures.h"

#include <cmath>
#include <cstring>

#include <vorbis/vorbisenc.h>

namespace fixtures {

namespace {

// Copies the page at once, because its pointers lead into the stream's own buffers, which later
// calls reuse.
void Append(std::vector<std::uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<std::uint8_t> MakeOgg(int channels, long rate, long frames, const std::vector<std::string>& comments)
{
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const std::string& c : comments)
        vorbis_comment_add(&comment, c.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 4711);
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    // Flushing closes the header pages early, since Vorbis audio has to begin on a fresh page.
    while (ogg_stream_flush(&stream, &page))
        Append(out, page);

    long done = 0;
    bool ended = false;
    while (!ended) {
        // 2500 frames are taken as 1024, 1024 and 452; a fourth turn finds nothing left and ends
        // the input.
        const long n = std::min(1024L, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = 0.25f * std::sin(static_cast<float>(done + i) * 0.05f * static_cast<float>(c + 1));
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (!ended && ogg_stream_pageout(&stream, &page)) {
                    Append(out, page);
                    ended = ogg_page_eos(&page);
                }
            }
        }
        // Pages not yet full are forced out here. Setting ended afterwards stops the loop even if
        // no page carried the end mark.
        if (n <= 0 && !ended) {
            while (ogg_stream_flush(&stream, &page)) {
                Append(out, page);
                ended = ended || ogg_page_eos(&page);
            }
            ended = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace fixtures
