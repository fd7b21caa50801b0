#pragma once
// The company's digital seal certificate (CSD): the certificate (.cer, DER X.509) and its
// private key (.key, DER PKCS#8 encrypted with the key's password). The password is taken for the
// moment the key is opened and kept nowhere; the decrypted key lives in this object only.
#include <memory>
#include <stdexcept>
#include <string>

namespace cfdi {

// A failure of the seal with the message for the person (wrong password, a key of another
// certificate, an expired certificate, unreadable files).
class ErrorSello : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Certificado
{
public:
    // DER bytes of a .cer; ErrorSello when they are no certificate.
    static Certificado deDer(const std::string& der);
    // The base64 of the DER, as the Certificado attribute embeds it.
    static Certificado deBase64(const std::string& base64);

    Certificado(Certificado&&) noexcept;
    Certificado& operator=(Certificado&&) noexcept;
    ~Certificado();

    // The certificate number: the serial number's bytes read as ASCII digits
    // ("30001000000500003416").
    const std::string& numero() const { return m_numero; }
    const std::string& base64() const { return m_base64; }
    // Validity as "yyyy-mm-ddThh:mm:ss" in UTC.
    const std::string& validoDesde() const { return m_desde; }
    const std::string& validoHasta() const { return m_hasta; }
    // The holder's RFC: the first RFC of the subject's unique identifier.
    const std::string& rfc() const { return m_rfc; }
    const std::string& nombre() const { return m_nombre; }
    // Whether a CFDI dated `fecha` ("yyyy-mm-ddThh:mm:ss") falls in the validity period.
    bool vigenteEn(const std::string& fecha) const;
    // RSA-SHA256 signature check of `datos` against a base64 signature.
    bool verifica(const std::string& datos, const std::string& selloBase64) const;

    struct Impl;
    const Impl& impl() const { return *m_impl; }

private:
    Certificado();
    std::unique_ptr<Impl> m_impl;
    std::string m_numero, m_base64, m_desde, m_hasta, m_rfc, m_nombre;
};

class LlavePrivada
{
public:
    // Decrypts the DER PKCS#8 key with its password; ErrorSello "La contraseña de la llave privada
    // no es correcta" when it does not open.
    static LlavePrivada abre(const std::string& der, const std::string& password);

    LlavePrivada(LlavePrivada&&) noexcept;
    LlavePrivada& operator=(LlavePrivada&&) noexcept;
    ~LlavePrivada();

    // Whether the key is the private half of the certificate's public key.
    bool corresponde(const Certificado& cer) const;
    // RSA-SHA256 (PKCS#1 v1.5) signature of `datos`, base64 without line breaks.
    std::string firma(const std::string& datos) const;

private:
    LlavePrivada();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

std::string base64(const std::string& bytes);
// Throws ErrorSello on a text that is no base64.
std::string desdeBase64(const std::string& text);

} // namespace cfdi
