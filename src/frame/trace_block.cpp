/*
 * Decodes the meter's trace block, tests it and finds a trace's extremes, and builds such blocks
 * for the simulated meter. decode_trace_values is the one reader of the point bytes: both block
 * tests run it to check every point is a possible power, and decode_trace_block turns its integers
 * into floats laid over an earlier trace before trace_extremes scans them. make_trace_block writes
 * the layout the reader expects, so a block it makes passes is_trace_block when given 811 as the
 * count and every value is below kImpossiblePoint in size.
 */
#include "frame/trace_block.h"

#include <algorithm>

TraceValues decode_trace_values(const QByteArray& buffer, long byte_count)
{
    TraceValues out;
    // The link may report more bytes than the buffer holds; only what is really there is read.
    const long available = std::min<long>(byte_count, buffer.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.constData());
    long pos = trace_block::kHeaderSize;
    // The 200-point limit stops at byte 810, so the final byte of a whole block is never read.
    while (out.count < trace_block::kPoints && pos + 4 <= available) {
        // Lowest byte first; the cast to qint32 gives the sign, e.g. bytes 00 FC FF FF make
        // 0xFFFFFC00, -1024, which is -1 dB.
        const quint32 raw = quint32(bytes[pos]) | quint32(bytes[pos + 1]) << 8 | quint32(bytes[pos + 2]) << 16 |
                            quint32(bytes[pos + 3]) << 24;
        out.values[out.count++] = static_cast<qint32>(raw);
        pos += 4;
    }
    return out;
}

bool trace_points_possible(const QByteArray& buffer, long byte_count)
{
    const TraceValues decoded = decode_trace_values(buffer, byte_count);
    // A reply holding no whole point passes, as all_of over no values is true; the other tests
    // then decide.
    return std::all_of(decoded.values.begin(), decoded.values.begin() + decoded.count, [](qint32 v) {
        // Both bounds are strict: a point of exactly 512000 or -512000 makes the block impossible.
        return v > -trace_block::kImpossiblePoint && v < trace_block::kImpossiblePoint;
    });
}

bool is_trace_block(const QByteArray& buffer, long byte_count)
{
    static const QByteArray kLength(" #3800");
    // The length text is compared with the header's last six bytes, 4 to 9.
    return byte_count == trace_block::kBlockSize && buffer.size() >= trace_block::kBlockSize &&
           buffer.mid(trace_block::kHeaderSize - kLength.size(), kLength.size()) == kLength &&
           trace_points_possible(buffer, byte_count);
}

bool is_counted_trace_block(const QByteArray& buffer, int ibcnt, long ibcntl)
{
    // Only the 16-bit count and the points are tested; ibcntl, not ibcnt, limits the bytes
    // decoded.
    return ibcnt == trace_block::kBlockSize && trace_points_possible(buffer, ibcntl);
}

TraceExtremes trace_extremes(const float* points, int count)
{
    TraceExtremes e;
    // Points past 200 are never looked at; a count of 0 or less returns valid false with zero
    // extremes.
    count = std::min(count, trace_block::kPoints);
    if (count <= 0)
        return e;
    e.min = e.max = points[0];
    e.valid = true;
    // Starting at 2 leaves point 1 out: for {5, -100, 3} min and max both stay 5 at index 0.
    for (int k = 2; k < count; ++k) {
        if (points[k] < e.min) {
            e.min = points[k];
            e.min_index = k;
        } else if (points[k] > e.max) {
            e.max = points[k];
            e.max_index = k;
        }
    }
    return e;
}

TraceDecode decode_trace_block(const QByteArray& buffer, long byte_count, const TracePoints& previous)
{
    TraceDecode out;
    // Copying previous first keeps the points a short block does not cover, e.g. 150 decoded
    // points leave 150 to 210 unchanged.
    out.points = previous;
    const TraceValues values = decode_trace_values(buffer, byte_count);
    for (int k = 0; k < values.count; ++k)
        out.points[k] = static_cast<float>(values.values[k]);
    out.count = values.count;
    // The extremes cover only the decoded points; with none, min, max and both indices stay 0.
    const TraceExtremes e = trace_extremes(out.points.data(), out.count);
    out.min = e.min;
    out.max = e.max;
    out.min_index = e.min_index;
    out.max_index = e.max_index;
    return out;
}

QByteArray make_trace_block(const std::array<qint32, trace_block::kPoints>& values)
{
    QByteArray block;
    block.reserve(trace_block::kBlockSize);
    // The length 10 takes exactly the header text, without the string's terminating zero.
    block.append("OGBD #3800", trace_block::kHeaderSize);
    for (const qint32 v : values) {
        const auto u = static_cast<quint32>(v);
        // Lowest byte first, the order decode_trace_values reads.
        const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
        block.append(b, 4);
    }
    block.append('\n');
    return block;
}
