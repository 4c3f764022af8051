#include "saml/security.h"
#include "support/forged_certificate.h"
#include "support/test_keys.h"
#include "support/thrown.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Saml::Xml::Security {
namespace {

using Bytes = std::vector<unsigned char>;
using TestKeys::CertificateNamed;
using TestKeys::ForgedCertificate;
using TestKeys::KeyNamed;
using TestKeys::OpenSsl;
using TestKeys::OpenSslText;
using TestKeys::PathOf;
using TestKeys::ToBlob;

constexpr char kNoCertificatePem[] = "Wrong or unsupported X.509 Certificate format";
constexpr char kNoPrivateKey[] = "Crypto Exception: Invalid or unsupported private key";
constexpr char kNoPublicKey[] = "Crypto Exception: Invalid or unsupported public key";
constexpr char kNoCertificate[] = "Invalid X.509 Certificate";

/// The text of the command line for a certificate's DER.
std::string Base64Of(const ByteBlob& der) {
    TestKeys::WriteFile(PathOf("bytes"), std::string(der->begin(), der->end()));
    return OpenSsl("base64 -A -in " + PathOf("bytes"));
}

TEST(CertificatePEMToBlob, GivesTheDer) {
    ByteBlob result;
    CertificatePEMToBlob(CertificateNamed("leaf").pem, result);
    EXPECT_EQ(*result, *CertificateNamed("leaf").der);
}

TEST(CertificatePEMToBlob, TakesTheFirstOfTwoWhateverStandsAroundThem) {
    ByteBlob result;
    CertificatePEMToBlob("A note\n" + KeyNamed("root").publicPem + CertificateNamed("leaf").pem +
                             "\n" + CertificateNamed("root").pem,
                         result);
    EXPECT_EQ(*result, *CertificateNamed("leaf").der);
}

TEST(CertificatePEMToBlob, ReadsTheWholeStringNotUpToAZero) {
    ByteBlob result;
    CertificatePEMToBlob(std::string("zero\0\n", 6) + CertificateNamed("leaf").pem, result);
    EXPECT_EQ(*result, *CertificateNamed("leaf").der);
}

TEST(CertificatePEMToBlob, RefusesATextWithoutCertificateAndLeavesTheResult) {
    const std::string& pem = CertificateNamed("leaf").pem;
    std::string spoiled = pem;
    spoiled[spoiled.size() / 2] = '!';
    const std::string encrypted =
        "-----BEGIN CERTIFICATE-----\nProc-Type: 4,ENCRYPTED\n"
        "DEK-Info: AES-128-CBC,00112233445566778899AABBCCDDEEFF\n\n" +
        pem.substr(pem.find('\n') + 1);
    const ByteBlob before = ToBlob("before");
    for (const std::string& text :
         {std::string(), std::string("garbage"), pem.substr(0, pem.size() / 2), spoiled, encrypted,
          KeyNamed("root").pem, KeyNamed("root").publicPem}) {
        SCOPED_TRACE(text);
        ByteBlob result = before;
        EXPECT_EQ(MessageOf<InvalidArgumentException>([&] { CertificatePEMToBlob(text, result); }),
                  kNoCertificatePem);
        EXPECT_EQ(result, before);
    }
}

TEST(PrivateKeyPEMToBlob, GivesPkcs1ForEitherArmourOfAnRsaKey) {
    const std::string in = " -in " + KeyNamed("leaf").pemPath;
    for (const std::string& pem : {KeyNamed("leaf").pem, OpenSsl("pkey -traditional" + in)}) {
        SCOPED_TRACE(pem.substr(0, pem.find('\n')));
        ByteBlob result;
        PrivateKeyPEMToBlob(pem, result);
        EXPECT_EQ(*result, *KeyNamed("leaf").privateKey);
    }
    EXPECT_EQ(OpenSsl("pkey -traditional" + in).substr(0, 31), "-----BEGIN RSA PRIVATE KEY-----");
}

TEST(PrivateKeyPEMToBlob, TakesTheFirstOfTwo) {
    ByteBlob result;
    PrivateKeyPEMToBlob(KeyNamed("leaf").pem + KeyNamed("root").pem, result);
    EXPECT_EQ(*result, *KeyNamed("leaf").privateKey);
}

TEST(PrivateKeyPEMToBlob, GivesOtherTypesInTheirOwnForm) {
    ByteBlob result;
    PrivateKeyPEMToBlob(KeyNamed("ec").pem, result);
    EXPECT_EQ(*result, *KeyNamed("ec").privateKey);
}

TEST(PrivateKeyPEMToBlob, NeverPromptsForThePassPhraseOfAnEncryptedKey) {
    const std::string in = " -in " + KeyNamed("root").pemPath + " -passout pass:";
    const ByteBlob before = ToBlob("before");
    for (const std::string& pem :
         {OpenSsl("pkey -aes128" + in + "secret"), OpenSsl("pkey -aes128" + in),
          OpenSsl("pkey -traditional -aes128" + in + "secret")}) {
        SCOPED_TRACE(pem);
        EXPECT_NE(pem.find("ENCRYPTED"), std::string::npos);
        ByteBlob result = before;
        EXPECT_EQ(MessageOf<CryptoException>([&] { PrivateKeyPEMToBlob(pem, result); }),
                  kNoPrivateKey);
        EXPECT_EQ(result, before);
    }
}

TEST(PrivateKeyPEMToBlob, RefusesATextWithoutPrivateKeyAndLeavesTheResult) {
    const ByteBlob before = ToBlob("before");
    for (const std::string& text : {std::string(), std::string("garbage"),
                                    KeyNamed("root").publicPem, CertificateNamed("root").pem}) {
        SCOPED_TRACE(text);
        ByteBlob result = before;
        EXPECT_EQ(MessageOf<CryptoException>([&] { PrivateKeyPEMToBlob(text, result); }),
                  kNoPrivateKey);
        EXPECT_EQ(result, before);
    }
}

TEST(PublicKeyPEMToBlob, GivesPkcs1ForSubjectPublicKeyInfo) {
    ByteBlob result;
    PublicKeyPEMToBlob(KeyNamed("leaf").publicPem, result);
    EXPECT_EQ(*result, *KeyNamed("leaf").publicKey);
}

TEST(PublicKeyPEMToBlob, TakesTheFirstPublicKeyAmongOtherBlocks) {
    ByteBlob result;
    PublicKeyPEMToBlob(
        CertificateNamed("root").pem + KeyNamed("leaf").publicPem + KeyNamed("root").publicPem,
        result);
    EXPECT_EQ(*result, *KeyNamed("leaf").publicKey);
}

TEST(PublicKeyPEMToBlob, RefusesATextWithoutRsaPublicKeyAndLeavesTheResult) {
    const std::string pkcs1 = OpenSsl("rsa -RSAPublicKey_out -in " + KeyNamed("root").pemPath);
    ASSERT_EQ(pkcs1.substr(0, 30), "-----BEGIN RSA PUBLIC KEY-----");
    const std::string relabelled = "-----BEGIN PUBLIC KEY-----" +
                                   pkcs1.substr(30, pkcs1.find("-----END") - 30) +
                                   "-----END PUBLIC KEY-----\n";
    const std::string& pem = KeyNamed("root").publicPem;
    const std::string encrypted =
        "-----BEGIN PUBLIC KEY-----\nProc-Type: 4,ENCRYPTED\n"
        "DEK-Info: AES-128-CBC,00112233445566778899AABBCCDDEEFF\n\n" +
        pem.substr(pem.find('\n') + 1);
    const ByteBlob before = ToBlob("before");
    for (const std::string& text :
         {std::string(), std::string("garbage"), KeyNamed("root").pem, CertificateNamed("root").pem,
          KeyNamed("ec").publicPem, KeyNamed("ed25519").publicPem, pkcs1, relabelled, encrypted}) {
        SCOPED_TRACE(text);
        ByteBlob result = before;
        EXPECT_EQ(MessageOf<CryptoException>([&] { PublicKeyPEMToBlob(text, result); }),
                  kNoPublicKey);
        EXPECT_EQ(result, before);
    }
}

TEST(ExtractCertPubKey, GivesPkcs1ForRsa) {
    EXPECT_EQ(*ExtractCertPubKey(CertificateNamed("leaf").der), *KeyNamed("leaf").publicKey);
    EXPECT_EQ(*ExtractCertPubKey(CertificateNamed("root").der), *KeyNamed("root").publicKey);
}

TEST(ExtractCertPubKey, GivesThePointOfAnEllipticCurve) {
    // SubjectPublicKeyInfo ends with the uncompressed point: 04 and two coordinates of 32 bytes.
    const std::string info = OpenSsl("pkey -pubout -outform DER -in " + KeyNamed("ec").pemPath);
    EXPECT_EQ(*ExtractCertPubKey(CertificateNamed("ec-self-signed").der),
              *ToBlob(info.substr(info.size() - 65)));
}

TEST(ExtractCertPubKey, RefusesWhatIsNoDerCertificate) {
    for (const ByteBlob& der : {ByteBlob(), ToBlob(""), ToBlob("garbage"),
                                ToBlob(CertificateNamed("root").pem), KeyNamed("root").publicKey})
        EXPECT_EQ(MessageOf<InvalidArgumentException>([&der] { ExtractCertPubKey(der); }),
                  kNoCertificate);
}

TEST(ExtractCertPubKey, RefusesACertificateWhoseKeyCannotBeDecoded) {
    ForgedCertificate form;
    form.keyBits = "garbage";
    EXPECT_EQ(MessageOf<InvalidArgumentException>([&form] { ExtractCertPubKey(form.Der()); }),
              "Invalid x509 certificate");
}

TEST(ExtractCertPubKey, RefusesAKeyWithoutAFormOfItsOwn) {
    EXPECT_EQ(MessageOf<CryptoException>(
                  [] { ExtractCertPubKey(CertificateNamed("ed25519-self-signed").der); }),
              kNoPublicKey);
}

TEST(ExtractX509PublicKeyFromCertificateBase64, GivesThePemOfTheCommandLine) {
    for (const char* const name : {"leaf", "ec-self-signed", "ed25519-self-signed"}) {
        SCOPED_TRACE(name);
        const std::string expected =
            OpenSslText("x509 -pubkey -noout -in " + CertificateNamed(name).pemPath);
        EXPECT_EQ(expected.substr(0, 27), "-----BEGIN PUBLIC KEY-----\n");
        EXPECT_EQ(ExtractX509PublicKeyFromCertificateBase64(Base64Of(CertificateNamed(name).der)),
                  expected);
    }
}

TEST(ExtractX509PublicKeyFromCertificateBase64, WritesWhatPublicKeyPEMToBlobReads) {
    ByteBlob result;
    PublicKeyPEMToBlob(
        ExtractX509PublicKeyFromCertificateBase64(Base64Of(CertificateNamed("leaf").der)), result);
    EXPECT_EQ(*result, *KeyNamed("leaf").publicKey);
}

TEST(ExtractX509PublicKeyFromCertificateBase64, RefusesWhatIsNoCertificate) {
    std::string spoiled = Base64Of(CertificateNamed("leaf").der);
    spoiled[100] = '!';
    const std::string truncated = Base64Of(CertificateNamed("leaf").der).substr(0, 401);
    for (const std::string& text :
         {std::string(), std::string("   "), std::string("????"), std::string("AAAA"), spoiled,
          truncated, CertificateNamed("leaf").pem})
        EXPECT_EQ(MessageOf<InvalidArgumentException>(
                      [&text] { ExtractX509PublicKeyFromCertificateBase64(text); }),
                  kNoCertificate)
            << text;
}

TEST(ExtractX509PublicKeyFromCertificateBase64, GivesNoTextForAKeyThatCannotBeDecoded) {
    ForgedCertificate form;
    form.keyBits = "garbage";
    EXPECT_EQ(ExtractX509PublicKeyFromCertificateBase64(Base64Of(form.Der())), "");
}

}  // namespace
}  // namespace Saml::Xml::Security
