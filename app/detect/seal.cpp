#include "app/detect/seal.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace tv {

namespace {

constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr std::uint64_t kMaxSealedBytes = std::uint64_t{1} << 36;

void fill_random(unsigned char* out, std::size_t size) {
    while (size > 0) {
        ssize_t got = ::getrandom(out, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // No request goes out without a fresh nonce.
            std::fputs("the system's random generator failed\n", stderr);
            std::abort();
        }
        out += got;
        size -= static_cast<std::size_t>(got);
    }
}

struct CipherFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

Result<SealedImage> seal_board_image(const VisionKey& key, std::string_view image) {
    unsigned char nonce[kNonceBytes];
    fill_random(nonce, sizeof nonce);
    timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || now.tv_sec < 0) {
        return AppError::bad_request("时间获取失败");
    }
    std::string timestamp = std::to_string(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                                           static_cast<std::uint64_t>(now.tv_nsec / 1000000));
    if (image.size() > kMaxSealedBytes) return AppError::bad_request("加密失败");

    SealedImage sealed;
    sealed.timestamp = timestamp;
    sealed.payload.assign(reinterpret_cast<const char*>(nonce), kNonceBytes);
    sealed.payload.resize(kNonceBytes + image.size() + kTagBytes);
    auto* out = reinterpret_cast<unsigned char*>(sealed.payload.data()) + kNonceBytes;
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> context(EVP_CIPHER_CTX_new());
    int length = 0;
    bool ok = context &&
              EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) &&
              EVP_EncryptUpdate(context.get(), nullptr, &length,
                                reinterpret_cast<const unsigned char*>(timestamp.data()),
                                static_cast<int>(timestamp.size()));
    // The update takes an int length: large images go through in pieces.
    std::size_t done = 0;
    while (ok && done < image.size()) {
        std::size_t piece = std::min<std::size_t>(image.size() - done, 1 << 30);
        ok = EVP_EncryptUpdate(context.get(), out + done, &length,
                               reinterpret_cast<const unsigned char*>(image.data()) + done,
                               static_cast<int>(piece));
        done += piece;
    }
    ok = ok && EVP_EncryptFinal_ex(context.get(), out + done, &length) &&
         EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, out + done);
    if (!ok) return AppError::bad_request("加密失败");
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned char byte : nonce) {
        sealed.nonce += kHex[byte >> 4];
        sealed.nonce += kHex[byte & 15];
    }
    return sealed;
}

}  // namespace tv
