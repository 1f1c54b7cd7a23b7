#include "engine/net/net_compressed.h"

#include <cstring>
#include <memory>
#include <new>

#include "engine/net/crc32.h"
#include "engine/net/le_bytes.h"
#include "engine/net/leb128.h"
#include "engine/net/net_format.h"
#include "engine/net/range_decoder.h"
#include "engine/net/reason.h"

namespace jq {
inline namespace JQ_TIER_NS {

namespace {

constexpr int kPlaneFeatures = 1440;  // 16 planes of 90 squares, per king bucket
constexpr int kSquares = 90;

// Writes the decoded feature transformer into its image sections.
void store_feature_transformer(const NetLayout& l, const std::vector<std::int16_t>& biases,
                               const std::vector<std::int16_t>& weights,
                               const std::vector<std::int32_t>& psqt,
                               std::vector<std::uint8_t>& image) {
    for (std::size_t i = 0; i < biases.size(); ++i)
        store_u16le(&image[l.biases_offset + 2 * i], std::uint16_t(biases[i]));
    for (std::size_t i = 0; i < weights.size(); ++i)
        store_u16le(&image[l.weights_offset + 2 * i], std::uint16_t(weights[i]));
    for (std::size_t i = 0; i < psqt.size(); ++i)
        store_u32le(&image[l.psqt_offset + 4 * i], std::uint32_t(psqt[i]));
}

// The output image: the decoded size in zero bytes, starting with the embedded raw header.
void start_image(const std::uint8_t* header, std::uint32_t image_bytes, const NetLayout& l,
                 std::vector<std::uint8_t>& image) {
    image.assign(image_bytes, 0);
    std::memcpy(image.data(), header, l.header_bytes);
}

bool decode_method_l(const std::uint8_t* header, const std::uint8_t* end, std::uint32_t image_bytes,
                     const NetLayout& l, std::vector<std::uint8_t>& image, std::string* error) {
    const std::size_t w = l.width, f = l.feature_count;
    const std::size_t counts[] = {w, w * f, kOutputBuckets * f};
    // The framing of the blocks first: a header value then sizes nothing beyond what the input
    // holds, since every value takes a byte and the remainder is stored as it is.
    const std::uint8_t* p = header + l.header_bytes;
    const std::uint8_t* frame = p;
    for (std::size_t count : counts) {
        const std::uint8_t* payload;
        if (!leb128_block_payload(frame, end, count, payload, frame))
            return fail_with(error, "jqnz: bad LEB128 block");
    }
    std::vector<std::int16_t> biases(counts[0]), weights(counts[1]);
    std::vector<std::int32_t> psqt(counts[2]);
    if (!decode_leb128_block(p, end, biases.data(), biases.size()) ||
        !decode_leb128_block(p, end, weights.data(), weights.size()) ||
        !decode_leb128_block(p, end, psqt.data(), psqt.size()))
        return fail_with(error, "jqnz: bad LEB128 block");
    if (std::size_t(end - p) != image_bytes - l.stacks_offset)
        return fail_with(error, "jqnz: bad tail size");
    start_image(header, image_bytes, l, image);
    store_feature_transformer(l, biases, weights, psqt, image);
    std::copy(p, end, image.begin() + std::ptrdiff_t(l.stacks_offset));
    return true;
}

// The 401 integer models of one range-coded net, shared by all its sections (about 2.9 MB, one
// heap block).
struct NetDecodeModel {
    IntegerModel bias;
    IntegerModel psqt_lead;
    IntegerModel psqt_chain[6];
    IntegerModel psqt_bucket[8];
    IntegerModel layer_value;
    IntegerModel out_weight[8];
    IntegerModel tail[8];
    IntegerModel l1_weight[16];
    IntegerModel l2_weight[16];
    IntegerModel residual[2 * 14 * 12];  // mode x magnitude class x neighbour class
};

using Coefficients = std::int8_t[7];

class RangeNetDecoder {
  public:
    RangeNetDecoder(const NetLayout& l, const Coefficients* rows, const std::uint8_t* stream,
                    std::size_t stream_bytes, std::vector<std::uint8_t>& image)
        : l_(l),
          w_(l.width),
          f_(l.feature_count),
          board_features_(kPlaneFeatures * l.king_buckets),
          rows_(rows),
          rc_(stream, stream_bytes),
          m_(std::make_unique<NetDecodeModel>()),
          image_(image) {}

    void decode() {
        std::vector<std::int16_t> biases(w_);
        for (auto& b : biases) b = std::int16_t(decode_int(rc_, m_->bias));
        std::vector<std::int32_t> psqt(std::size_t(kOutputBuckets) * f_);
        decode_psqt(psqt);
        std::vector<std::int16_t> weights(std::size_t(w_) * f_);
        decode_feature_weights(psqt, weights);
        store_feature_transformer(l_, biases, weights, psqt, image_);

        decode_stacks();
        std::size_t pos = l_.end_offset;
        decode_byte_run(pos, image_.size() - pos, m_->tail);
    }

  private:
    void decode_psqt(std::vector<std::int32_t>& psqt) {
        for (int g = 0; g < f_; ++g) {
            std::int32_t* row = &psqt[std::size_t(g) * kOutputBuckets];
            if (g >= kPlaneFeatures && g < board_features_) {
                const std::int32_t* previous = row - kPlaneFeatures * kOutputBuckets;
                for (int j = 0; j < kOutputBuckets; ++j)
                    row[j] = std::int32_t(previous[j] +
                                          decode_int(rc_, m_->psqt_bucket[j < 14 ? j / 2 : 7]));
                continue;
            }
            row[0] = std::int32_t(decode_int_sel(rc_, m_->psqt_lead, 0));
            for (int j = 1; j < kOutputBuckets; ++j) {
                std::int32_t before = row[j - 1];
                int s = before > 0 ? 1 : before < 0 ? 2 : 0;
                row[j] = std::int32_t(before + decode_int_sel(rc_, m_->psqt_chain[j / 3], s));
            }
        }
    }

    struct Neighbour {
        int feature;
        int coefficient;  // index into the coefficient row
        bool counts;      // previous bucket, left and below set the neighbour class
    };

    void decode_feature_weights(const std::vector<std::int32_t>& psqt,
                                std::vector<std::int16_t>& weights) {
        std::vector<std::uint8_t> empty(f_);
        for (int g = 0; g < f_; ++g) {
            const std::int32_t* row = &psqt[std::size_t(g) * kOutputBuckets];
            empty[g] = std::all_of(row, row + kOutputBuckets, [](std::int32_t v) { return !v; });
        }
        std::vector<std::int32_t> residuals(std::size_t(w_) * f_);
        std::vector<std::uint32_t> state(std::size_t(18) * w_, 256);

        for (int g = 0; g < f_; ++g) {
            Neighbour near[7];
            int count = 0;
            int mode = 0, row_index, state_class;
            // A neighbour of a feature in use must be in use too; an empty feature is predicted
            // only from the same feature of the previous bucket, when that is empty as well.
            auto add = [&](bool present, int feature, int coefficient, bool counts) {
                if (present && empty[feature] == empty[g])
                    near[count++] = {feature, coefficient, counts};
            };
            if (empty[g]) {
                mode = 1;
                row_index = 16 * l_.king_buckets + 16;
                state_class = 17;
                add(g >= kPlaneFeatures && g < board_features_, g - kPlaneFeatures, 0, true);
            } else if (g >= board_features_) {
                row_index = 16 * l_.king_buckets;
                state_class = 0;
                add(g > board_features_, g - 1, 1, true);
            } else {
                int plane = g % kPlaneFeatures / kSquares, square = g % kSquares;
                int x = square % 9, y = square / 9;
                row_index = 16 * (g / kPlaneFeatures) + plane;
                state_class = plane;
                add(g >= kPlaneFeatures, g - kPlaneFeatures, 0, true);
                add(x >= 1, g - 1, 1, true);
                add(y >= 1, g - 9, 2, true);
                add(x >= 1 && y >= 1, g - 10, 3, false);
                add(x <= 7 && y >= 1, g - 8, 4, false);
                add(y >= 2, g - 18, 5, false);
                add(x >= 2, g - 2, 6, false);
            }
            const std::int8_t* c = rows_[row_index];
            std::uint32_t* column_state = &state[std::size_t(state_class) * w_];
            IntegerModel* sets = &m_->residual[168 * mode];
            std::int16_t* out = &weights[std::size_t(g) * w_];
            std::int32_t* out_residual = &residuals[std::size_t(g) * w_];

            for (int j = 0; j < w_; ++j) {
                std::int64_t sum = 32;
                std::uint32_t a = 0;
                int n = 0;
                for (int i = 0; i < count; ++i) {
                    std::size_t at = std::size_t(near[i].feature) * w_ + j;
                    sum += std::int64_t(c[near[i].coefficient]) * weights[at];
                    if (near[i].counts) {
                        a += magnitude(residuals[at]);
                        ++n;
                    }
                }
                std::int64_t predicted = sum >> 6;
                int neighbour_class = 0;
                if (n > 0) {
                    std::uint64_t twice = 2 * std::uint64_t(a);
                    neighbour_class =
                        twice < std::uint64_t(n) ? 1 : std::min(bit_length(twice / n) + 1, 11);
                }
                std::uint32_t t = column_state[j];
                int magnitude_class = t < 4 ? 0 : std::min(bit_length(t / 4), 13);
                int s = predicted > 0 ? 1 : sum < 0 ? 2 : 0;
                std::int64_t r =
                    decode_int_sel(rc_, sets[12 * magnitude_class + neighbour_class], s);
                out[j] = std::int16_t(predicted + r);
                out_residual[j] = std::int32_t(r);
                column_state[j] = t - t / 8 + 2 * magnitude(out_residual[j]);
            }
        }
    }

    void decode_stacks() {
        std::vector<std::uint32_t> l1_state(w_, 256), l2_state(l_.l2_inputs, 256);
        std::size_t pos = l_.stacks_offset;
        for (int b = 0; b < kOutputBuckets; ++b) {
            decode_values(pos, l_.l1_size);
            decode_columns(pos, std::size_t(l_.l1_size) * w_, l1_state, m_->l1_weight);
            decode_values(pos, l_.l2_size);
            decode_columns(pos, std::size_t(l_.l2_size) * l_.l2_inputs, l2_state, m_->l2_weight);
            decode_values(pos, 1);
            decode_byte_run(pos, l_.out_inputs, m_->out_weight);
        }
    }

    void decode_values(std::size_t& pos, int count) {
        for (int i = 0; i < count; ++i, pos += 4)
            store_u32le(&image_[pos], std::uint32_t(decode_int(rc_, m_->layer_value)));
    }

    void decode_columns(std::size_t& pos, std::size_t bytes, std::vector<std::uint32_t>& state,
                        IntegerModel* sets) {
        const std::size_t columns = state.size();
        for (std::size_t n = 0; n < bytes; ++n) {
            std::uint32_t& t = state[n % columns];
            auto b = std::int8_t(decode_int(rc_, sets[std::min<std::uint32_t>(t / 32, 15)]));
            image_[pos++] = std::uint8_t(b);
            t = t - t / 16 + 4 * magnitude(b);
        }
    }

    void decode_byte_run(std::size_t& pos, std::size_t bytes, IntegerModel* sets) {
        std::int8_t prev = 0;
        for (std::size_t n = 0; n < bytes; ++n) {
            IntegerModel& set = sets[prev == 0 ? 0 : std::min(bit_length(magnitude(prev)), 7)];
            prev = std::int8_t(decode_int(rc_, set));
            image_[pos++] = std::uint8_t(prev);
        }
    }

    static std::uint32_t magnitude(std::int32_t v) {
        return v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v);
    }

    const NetLayout& l_;
    const int w_, f_, board_features_;
    const Coefficients* rows_;
    RangeDecoder rc_;
    std::unique_ptr<NetDecodeModel> m_;
    std::vector<std::uint8_t>& image_;
};

bool decode_method_z(const std::uint8_t* header, const std::uint8_t* end, std::uint32_t image_bytes,
                     const NetLayout& l, std::vector<std::uint8_t>& image, std::string* error) {
    const std::uint8_t* payload = header + l.header_bytes;
    if (payload == end) return fail_with(error, "jqnz: truncated");
    const std::size_t rows = 16 * std::size_t(l.king_buckets) + 17;
    if (*payload != rows || std::size_t(end - payload - 1) < 7 * rows)
        return fail_with(error, "jqnz: bad coefficient table");
    auto table = reinterpret_cast<const Coefficients*>(payload + 1);
    const std::uint8_t* stream = payload + 1 + 7 * rows;
    // Missing stream bytes decode as zeros, so the input bounds nothing here beyond the size cap.
    start_image(header, image_bytes, l, image);
    RangeNetDecoder(l, table, stream, std::size_t(end - stream), image).decode();
    return true;
}

}  // namespace

bool is_compressed_net(const std::uint8_t* data, std::size_t size) {
    return has_prefix(data, size, kLebNetMagic) || has_prefix(data, size, kRangeNetMagic);
}

bool decode_compressed_net(const std::uint8_t* data, std::size_t size,
                           std::vector<std::uint8_t>& image, std::string* error) {
    if (size < 56 || !is_compressed_net(data, size))
        return fail_with(error, "jqnz: not a compressed net");
    const std::uint32_t image_bytes = load_u32le(data + 8);
    if (image_bytes < kNetHeaderV1Bytes || image_bytes > kMaxDecodedBytes)
        return fail_with(error, "jqnz: bad size");
    const std::uint8_t* header = data + kContainerHeaderBytes;
    const bool v3 = read_net_header(header, kNetHeaderV1Bytes).version == 3;
    if (v3 && size < kContainerHeaderBytes + kNetHeaderV3Bytes)
        return fail_with(error, "jqnz: truncated");

    // The header's sections must fit the stated size before anything is allocated for them.
    NetLayout layout;
    if (!check_net_header(header, image_bytes, layout, error)) return false;
    try {
        const std::uint8_t* end = data + size;
        auto method = data[5] == 'Z' ? decode_method_z : decode_method_l;
        if (!method(header, end, image_bytes, layout, image, error)) return false;
    } catch (const std::bad_alloc&) {
        return fail_with(error, "QNN: out of memory");
    }
    if (crc32(image.data(), image.size()) != load_u32le(data + 12))
        return fail_with(error, "jqnz: CRC mismatch after decoding");
    return true;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
