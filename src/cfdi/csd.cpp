/*
 * Wraps OpenSSL for the seal certificate (DER .cer) and its encrypted private key (.key).
 * Certificado::deDer parses the certificate and caches its base64 text, serial number, validity
 * times, common name and RFC. verifica checks a base64 SHA-256 signature against the certificate's
 * public key. LlavePrivada::abre decrypts the key with a password; corresponde compares it with a
 * certificate, and firma signs with SHA-256 and returns base64. Each Impl owns one OpenSSL object
 * and frees it on destruction, and failures throw ErrorSello.
 */
#include "cfdi/csd.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <cstring>
#include <ctime>

namespace cfdi {

struct Certificado::Impl
{
    X509* x509 = nullptr;
    // X509_free accepts null, so an Impl that never received a certificate is destroyed without
    // harm.
    ~Impl() { X509_free(x509); }
};

struct LlavePrivada::Impl
{
    EVP_PKEY* key = nullptr;
    ~Impl() { EVP_PKEY_free(key); }
};

std::string base64(const std::string& bytes)
{
    // Room for 4 characters per started 3-byte group plus the NUL that EVP_EncodeBlock writes. For
    // example, 4 bytes need 2 groups, so 8 characters plus 1.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // Drops the NUL; the output has no line breaks.
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string desdeBase64(const std::string& text)
{
    // Blanks and line breaks are removed so that wrapped base64 text decodes.
    std::string clean;
    for (char c : text)
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t')
            clean += c;
    // EVP_DecodeBlock only takes whole 4-character groups.
    if (clean.size() % 4 != 0)
        throw ErrorSello("El texto en base64 no es válido");
    // 3 bytes per group plus one spare byte.
    std::string out(clean.size() / 4 * 3 + 1, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0)
        throw ErrorSello("El texto en base64 no es válido");
    std::size_t size = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    for (std::size_t i = clean.size(); i > 0 && clean[i - 1] == '='; --i)
        --size;
    out.resize(size);
    return out;
}

namespace {

std::string timeText(const ASN1_TIME* t)
{
    struct tm tm
    {};
    // An absent or unconvertible time gives an empty string.
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return {};
    char buf[64];
    // This zone-less "YYYY-MM-DDTHH:MM:SS" form sorts as text in time order, which vigenteEn
    // relies on.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string entry(X509_NAME* name, int nid)
{
    // Only the first entry with this NID is read.
    int i = X509_NAME_get_index_by_NID(name, nid, -1);
    if (i < 0)
        return {};
    ASN1_STRING* s = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, i));
    unsigned char* utf8 = nullptr;
    // ASN1_STRING_to_UTF8 allocates the buffer that is freed below, whatever the entry's original
    // string type.
    int n = ASN1_STRING_to_UTF8(&utf8, s);
    if (n < 0)
        return {};
    std::string out(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(n));
    OPENSSL_free(utf8);
    return out;
}

} // namespace

Certificado::Certificado() : m_impl(std::make_unique<Impl>())
{}
Certificado::Certificado(Certificado&&) noexcept = default;
Certificado& Certificado::operator=(Certificado&&) noexcept = default;
Certificado::~Certificado() = default;

Certificado Certificado::deDer(const std::string& der)
{
    Certificado c;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    // d2i_X509 advances p, and the parsed certificate is owned by c's Impl from here on.
    c.m_impl->x509 = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (!c.m_impl->x509)
        throw ErrorSello("El archivo del certificado (.cer) no es un certificado válido");
    c.m_base64 = cfdi::base64(der);
    const ASN1_INTEGER* serial = X509_get0_serialNumber(c.m_impl->x509);
    for (int i = 0; i < ASN1_STRING_length(serial); ++i) {
        unsigned char b = ASN1_STRING_get0_data(serial)[i];
        // The authority writes its numbers as ASCII digits inside the serial; any other serial is
        // shown in hexadecimal.
        c.m_numero += (b >= '0' && b <= '9') ? static_cast<char>(b) : '?';
    }
    // A '?' means the serial was not all digits, and the whole number is then rewritten as
    // BN_bn2hex text.
    if (c.m_numero.find('?') != std::string::npos) {
        BIGNUM* bn = ASN1_INTEGER_to_BN(serial, nullptr);
        char* hex = BN_bn2hex(bn);
        c.m_numero = hex;
        OPENSSL_free(hex);
        BN_free(bn);
    }
    c.m_desde = timeText(X509_get0_notBefore(c.m_impl->x509));
    c.m_hasta = timeText(X509_get0_notAfter(c.m_impl->x509));
    X509_NAME* subject = X509_get_subject_name(c.m_impl->x509);
    c.m_nombre = entry(subject, NID_commonName);
    std::string unique = entry(subject, NID_x500UniqueIdentifier);
    // The text up to the first space, or all of it when there is none; a missing entry gives "".
    c.m_rfc = unique.substr(0, unique.find(' '));
    return c;
}

Certificado Certificado::deBase64(const std::string& text)
{
    return deDer(desdeBase64(text));
}

bool Certificado::vigenteEn(const std::string& fecha) const
{
    // The texts compare in time order; the document's local time against the certificate's UTC
    // is off by the zone's hours at most, which the authority tolerates as well.
    return fecha >= m_desde && fecha <= m_hasta;
}

bool Certificado::verifica(const std::string& datos, const std::string& selloBase64) const
{
    std::string sig;
    try {
        // Bad base64 becomes false rather than an exception, just like a wrong signature.
        sig = desdeBase64(selloBase64);
    } catch (const ErrorSello&) {
        return false;
    }
    EVP_PKEY* pub = X509_get0_pubkey(m_impl->x509);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, pub) == 1 &&
              EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                               reinterpret_cast<const unsigned char*>(datos.data()), datos.size()) == 1;
    EVP_MD_CTX_free(ctx);
    // Clears any errors OpenSSL queued during a failed check so they do not linger for later
    // OpenSSL calls.
    ERR_clear_error();
    return ok;
}

LlavePrivada::LlavePrivada() : m_impl(std::make_unique<Impl>())
{}
LlavePrivada::LlavePrivada(LlavePrivada&&) noexcept = default;
LlavePrivada& LlavePrivada::operator=(LlavePrivada&&) noexcept = default;
LlavePrivada::~LlavePrivada() = default;

LlavePrivada LlavePrivada::abre(const std::string& der, const std::string& password)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    // The input must be DER-encoded encrypted PKCS#8; p is advanced by the parse.
    X509_SIG* sig = d2i_X509_SIG(nullptr, &p, static_cast<long>(der.size()));
    if (!sig) {
        ERR_clear_error();
        throw ErrorSello("El archivo de la llave privada (.key) no es una llave cifrada válida");
    }
    // Any decryption failure is reported as a wrong password.
    PKCS8_PRIV_KEY_INFO* info = PKCS8_decrypt(sig, password.data(), static_cast<int>(password.size()));
    // The encrypted form is no longer needed once decrypted, and the decrypted info is freed right
    // after conversion, leaving only k owning the key.
    X509_SIG_free(sig);
    if (!info) {
        ERR_clear_error();
        throw ErrorSello("La contraseña de la llave privada (CSD) no es correcta");
    }
    LlavePrivada k;
    k.m_impl->key = EVP_PKCS82PKEY(info);
    PKCS8_PRIV_KEY_INFO_free(info);
    if (!k.m_impl->key) {
        ERR_clear_error();
        throw ErrorSello("La llave privada (.key) no se pudo leer");
    }
    return k;
}

bool LlavePrivada::corresponde(const Certificado& cer) const
{
    // Only a result of 1 means the public parts match; 0 and the negative error results are both
    // false.
    return EVP_PKEY_eq(m_impl->key, X509_get0_pubkey(cer.impl().x509)) == 1;
}

std::string LlavePrivada::firma(const std::string& datos) const
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::size_t len = 0;
    std::string sig;
    // The first EVP_DigestSign call, with a null buffer, only reports the maximum signature
    // length. The second call signs, and resize then trims to the length actually written.
    bool ok =
        EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, m_impl->key) == 1 &&
        EVP_DigestSign(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(datos.data()), datos.size()) == 1;
    if (ok) {
        sig.resize(len);
        ok = EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                            reinterpret_cast<const unsigned char*>(datos.data()), datos.size()) == 1;
        sig.resize(len);
    }
    EVP_MD_CTX_free(ctx);
    if (!ok) {
        ERR_clear_error();
        throw ErrorSello("No se pudo sellar el comprobante con la llave privada");
    }
    // Returned as base64 text, the same form verifica accepts.
    return base64(sig);
}

} // namespace cfdi
