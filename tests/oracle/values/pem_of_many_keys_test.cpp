#include "oracle/values/openssl_key_kinds.h"
#include "oracle/values/pem_layouts.h"
#include "saml/security.h"
#include "support/system_policy.h"
#include "support/test_keys.h"
#include "support/thrown.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iostream>
#include <ostream>
#include <string>

// Keys and certificates of many kinds and layouts, compared with the bytes of the command line.
namespace OpenSslKeys {
void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.name;
}
}  // namespace OpenSslKeys

namespace Saml::Xml::Security {
namespace {

using OpenSslKeys::Family;
using OpenSslKeys::Key;
using OpenSslKeys::KeyOf;
using OpenSslKeys::Kind;
using OpenSslKeys::KindNamed;
using PemLayouts::Layout;
using PemLayouts::Objects;
using TestKeys::OpenSsl;
using TestKeys::PathOf;
using TestKeys::ReadFile;

constexpr char kNoPublicKey[] = "Crypto Exception: Invalid or unsupported public key";

/// A block that no function here reads.
constexpr char kParameters[] =
    "-----BEGIN EC PARAMETERS-----\nBggqhkjOPQMBBw==\n-----END EC PARAMETERS-----\n";

std::string Bytes(const ByteBlob& der) {
    return std::string(der->begin(), der->end());
}

using Conversion = void (*)(const std::string& pem, ByteBlob& result);

/// Every harmless layout of the block gives these bytes.
void ExpectInEveryLayout(Conversion convert, const Objects& objects, const std::string& der) {
    std::size_t count = 0;
    for (const Layout& layout : PemLayouts::All()) {
        if (!layout.isHarmless) continue;
        const std::string pem = layout.write(objects);
        SCOPED_TRACE(layout.name + ("\n" + pem.substr(0, 5000)));
        ByteBlob result;
        ASSERT_NO_THROW(convert(pem, result));
        EXPECT_EQ(Bytes(result), der);
        ++count;
    }
    EXPECT_EQ(count, 13u);
}

void ExpectPrivateKey(const Kind& kind) {
    const Key& key = KeyOf(kind);
    const std::string before = kParameters + ReadFile(key.publicPath);
    const bool isRsa = kind.family == Family::Rsa;
    const std::string write = std::string(isRsa ? "rsa" : "pkey") + " -traditional -in " + key.path;
    const std::string der = OpenSsl(write + " -outform DER");
    const std::string pkcs8 = ReadFile(key.path);
    ASSERT_EQ(pkcs8.substr(0, 28), "-----BEGIN PRIVATE KEY-----\n");
    ExpectInEveryLayout(&PrivateKeyPEMToBlob, {pkcs8, before, pkcs8 + before}, der);

    if (!isRsa && kind.family != Family::EllipticCurve) return;  // there is no other armour
    const std::string traditional = OpenSsl(write);
    ASSERT_EQ(traditional.find(isRsa ? "-----BEGIN RSA PRIVATE KEY-----\n"
                                     : "-----BEGIN EC PRIVATE KEY-----\n"),
              0u);
    ExpectInEveryLayout(&PrivateKeyPEMToBlob, {traditional, before, pkcs8 + before}, der);
}

void ExpectPublicKey(const Kind& kind) {
    const Key& key = KeyOf(kind);
    const std::string pem = ReadFile(key.publicPath);
    if (kind.family != Family::Rsa) {
        ByteBlob result;
        EXPECT_EQ(MessageOf<CryptoException>([&] { PublicKeyPEMToBlob(pem, result); }),
                  kNoPublicKey);
        return;
    }
    const std::string before = kParameters + ReadFile(key.path);
    ExpectInEveryLayout(&PublicKeyPEMToBlob, {pem, before, pem + before},
                        OpenSsl("rsa -pubin -RSAPublicKey_out -outform DER -in " + key.publicPath));
}

/// The key inside the certificate, in its PEM form: from Base64 on one line and on many.
void ExpectKeyAsPem(const std::string& certificatePath) {
    TestKeys::WriteFile(PathOf("certificate.der"),
                        OpenSsl("x509 -outform DER -in " + certificatePath));
    const std::string pem = OpenSsl("x509 -pubkey -noout -in " + certificatePath);
    ASSERT_EQ(pem.substr(0, 27), "-----BEGIN PUBLIC KEY-----\n");
    for (const std::string format : {" -A", ""})
        EXPECT_EQ(ExtractX509PublicKeyFromCertificateBase64(
                      OpenSsl("base64 -in " + PathOf("certificate.der") + format)),
                  pem);
}

/// The same key in DER.
void ExpectKeyAsDer(const std::string& certificatePath, Family family) {
    const ByteBlob certificate =
        TestKeys::ToBlob(OpenSsl("x509 -outform DER -in " + certificatePath));
    TestKeys::WriteFile(PathOf("taken.pem"), OpenSsl("x509 -pubkey -noout -in " + certificatePath));
    switch (family) {
        case Family::Rsa:
            EXPECT_EQ(
                Bytes(ExtractCertPubKey(certificate)),
                OpenSsl("rsa -pubin -RSAPublicKey_out -outform DER -in " + PathOf("taken.pem")));
            break;
        case Family::EllipticCurve: {
            // SubjectPublicKeyInfo ends with the point, behind the number of unused bits.
            const std::string info = OpenSsl("pkey -pubin -outform DER -in " + PathOf("taken.pem"));
            const std::string point = Bytes(ExtractCertPubKey(certificate));
            ASSERT_GT(point.size(), 56u);
            ASSERT_GT(info.size(), point.size());
            EXPECT_EQ(info.substr(info.size() - point.size() - 1), std::string(1, '\0') + point);
            EXPECT_EQ(point.front(), 4);  // not compressed
            break;
        }
        case Family::Edwards:
            EXPECT_EQ(MessageOf<CryptoException>([&] { ExtractCertPubKey(certificate); }),
                      kNoPublicKey);
            break;
        case Family::RsaPss:  // OpenSSL's versions differ
            break;
    }
}

class PemOfManyKinds : public testing::TestWithParam<Kind> {};

TEST_P(PemOfManyKinds, GivesTheKeysAsTheCommandLineDoes) {
    if (GetParam().name == std::string("Rsa512")) SKIP_WHERE_SHORT_KEYS_ARE_REFUSED();
    ExpectPrivateKey(GetParam());
    ExpectPublicKey(GetParam());
}

TEST_P(PemOfManyKinds, GivesTheCertificateAndItsKeyAsTheCommandLineDoes) {
    if (GetParam().name == std::string("Rsa512")) SKIP_WHERE_SHORT_KEYS_ARE_REFUSED();
    const Key& key = KeyOf(GetParam());
    const std::string before = kParameters + ReadFile(key.path) + ReadFile(key.publicPath);
    const std::string pem = ReadFile(key.certificatePath);
    ExpectInEveryLayout(&CertificatePEMToBlob, {pem, before, pem + before},
                        OpenSsl("x509 -outform DER -in " + key.certificatePath));
    ExpectKeyAsPem(key.certificatePath);
    ExpectKeyAsDer(key.certificatePath, GetParam().family);
}

INSTANTIATE_TEST_SUITE_P(Oracle, PemOfManyKinds, testing::ValuesIn(OpenSslKeys::Kinds()),
                         [](const auto& row) { return std::string(row.param.name); });

class PemOfLongCertificates : public testing::TestWithParam<int> {};

TEST_P(PemOfLongCertificates, GivesTheBytesOfTheCommandLine) {
    const Key& key = KeyOf(KindNamed("Rsa1024With65537"));
    std::string names = "DNS:host.example";
    for (int i = 0; i < GetParam(); ++i)
        names += ",DNS:host" + std::to_string(i) + ".example";
    TestKeys::WriteFile(PathOf("long.cnf"),
                        "[req]\ndistinguished_name=name\nx509_extensions=extensions\n[name]\n"
                        "[extensions]\nsubjectAltName=" +
                            names + "\n");
    const std::string path = PathOf("long.pem");
    OpenSsl("req -x509 -new -subj /CN=Long -config " + PathOf("long.cnf") + " -key " + key.path +
            " -out " + path);

    const std::string der = OpenSsl("x509 -outform DER -in " + path);
    std::cout << der.size() << " bytes\n";
    RecordProperty("bytes", static_cast<int>(der.size()));
    EXPECT_GT(der.size(), static_cast<std::size_t>(GetParam()) * 14);
    ExpectInEveryLayout(&CertificatePEMToBlob,
                        {ReadFile(path), ReadFile(key.path), ReadFile(key.certificatePath)}, der);
    ExpectKeyAsPem(path);
    ExpectKeyAsDer(path, Family::Rsa);
}

INSTANTIATE_TEST_SUITE_P(Oracle, PemOfLongCertificates, testing::Values(0, 10, 100, 1000, 10000),
                         [](const auto& row) {
                             return "With" + std::to_string(row.param) + "MoreNames";
                         });

}  // namespace
}  // namespace Saml::Xml::Security
