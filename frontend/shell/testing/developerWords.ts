// Words from the code's side of the screen, which a student's text never uses: settings and
// builds, tokens and addresses, empty values, reply formats and bare HTTP statuses.
export const DEVELOPER_WORDS = /client id|\bbuild\b|config|\btoken\b|\burl\b|endpoint|\bundefined\b|\bnull\b|\bjson\b|stack|\bhttp\b|\bopener\b|\bstatus\b|\b[45]\d\d\b/i;
